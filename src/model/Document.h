#pragma once

#include "model/Globals.h"
#include "model/SettingsAccess.h"
#include "model/SharedInstance.h"

namespace vellora::model {

// The layout settings' model half: single values of the "Document" area.
class Document : public SharedInstance<Document>, public SettingsReaders<Document>
{
public:
    explicit Document(Globals &globals = Globals::instance());

    // The value under the key in the "Document" area; invalid when absent. A colour key
    // gives its QColor: black when nothing readable is stored.
    QVariant getGlobal(const QString &key) const;
    // Stores the value under the key and records a change, also when nothing was
    // stored: a QColor goes in as its archive, and is not stored when it cannot be archived.
    void setGlobal(const QVariant &value, const QString &key);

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

private:
    Globals &m_globals;
};

} // namespace vellora::model
