#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

namespace vellora::model {

// The three texts a page may carry, each composed from its own template of the
// "Document" area with its own date and page-number formats.
enum class PageTextKind { Header, Footer, Watermark };

// Where the date texts come from. Copyable; `now` must be safe to call from the thread
// that composes.
struct PageTextEnvironment
{
    QLocale locale;
    std::function<QDateTime()> now; // the moment of composition, in the zone to show

    // The system's: default locale, local time.
    static PageTextEnvironment system();
};

// Composes headers, footers and watermarks over copies of the "Document" area and of the
// page array (the grid comes from the area). Literal elements are copied; tokens are
// looked up in the kind's table and replaced by their text in one pass (what a token
// yields is never read as a token again).
//
// A value with no shared state, safe to use on the export thread over a snapshot; the
// copies it holds are implicitly shared, so taking one is cheap. The folder and volume
// tokens read the file system (the page's first picture); the date is read once per
// composition, only when the template asks for it.
class PageTextComposer
{
    Q_DECLARE_TR_FUNCTIONS(PageTexts)
public:
    PageTextComposer(QVariantMap documentArea, QVariantList pageArray,
                     PageTextEnvironment environment = PageTextEnvironment::system());

    // The text for the 1-based page; "" for an empty template, never null.
    QString compose(PageTextKind kind, qint64 page) const;
    QString composeHAndFCaption(qint64 page, bool isHeader) const
    {
        return compose(isHeader ? PageTextKind::Header : PageTextKind::Footer, page);
    }
    QString composeWatermarkCaption(qint64 page) const { return compose(PageTextKind::Watermark, page); }

    // The path of the first picture of the page (1-based); "" when it has none.
    QString firstImageOnPage(qint64 page) const;

    const PageTextEnvironment &environment() const { return m_environment; }

private:
    QVariantMap m_document;
    QVariantList m_pages;
    PageTextEnvironment m_environment;
};

// Placeholders of the folder tokens for a page without pictures (or a volume without
// a name).
QString folderNamePlaceholder();
QString folderPathPlaceholder();
QString volumePlaceholder();

} // namespace vellora::model
