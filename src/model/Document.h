#pragma once

#include "model/Globals.h"
#include "model/PageTextComposer.h"
#include "model/SettingsAccess.h"
#include "model/SharedInstance.h"

namespace vellora::model {

// The layout settings' model half: single values of the "Document" area, and the
// header, footer and watermark texts over the live settings and page array.
//
// Main thread only. The export thread composes with a pageTextSnapshot().
class Document : public SharedInstance<Document>, public SettingsReaders<Document>
{
public:
    explicit Document(Globals &globals = Globals::instance());

    // The value under the key in the "Document" area; invalid when absent. A colour key
    // gives its QColor: black when nothing readable is stored.
    QVariant getGlobal(const QString &key) const;
    // Stores the value under the key as the area's schema keeps it (a QColor of a colour
    // key as its archive) or refuses it with a reason; see Globals::setValue.
    SetResult setGlobal(const QVariant &value, const QString &key);

    // Whether the key of this area holds an archived colour.
    static bool isColorKey(const QString &key);
    QColor colorValue(const QString &key) const { return getGlobal(key).value<QColor>(); }

    // Sizes for the Elastic re-fit, in points. The frame setters record a change; the
    // caption-frame setters change the "Captions" area in place and record none.
    float pageW() const;
    float pageH() const;
    float picFrameW() const;
    void setPicFrameW(float width);
    float picFrameH() const;
    void setPicFrameH(float height);
    int rowCount() const;
    int columnCount() const;
    float textFrameH() const;
    float textFrameOffset() const;
    void setTextFrameW(float width);
    void setTextFrameH(float height);
    void setTextFrameOffset(float offset);

    // --- Header, footer and watermark texts; pages are 1-based ---

    // Over the live "Document" area and the output controller's page array (none while
    // there is no output controller). Never null.
    QString composeHAndFCaption(qint64 page, bool isHeader) const;
    QString composeWatermarkCaption(qint64 page) const;
    // A copy of the "Document" area and the given page array (by default the live one),
    // with the system's locale and clock, for another thread.
    PageTextComposer pageTextSnapshot() const;
    PageTextComposer pageTextSnapshot(const QVariantList &pageArray) const;

    // Index of the element's trimmed name in the table; -1 when it is not there.
    static int getHeadersTokenIndex(const QString &element);
    static int getFootersTokenIndex(const QString &element);
    static int getWatermarkTokenIndex(const QString &element);
    // Lower-case roman numerals ("" below 1).
    static QString romanNumeralsFromInt(qint32 number);
    // The volume name of an existing path; "" when it cannot be read.
    static QString volumeNameForFilePath(const QString &path);

private:
    Globals &m_globals;
};

} // namespace vellora::model
