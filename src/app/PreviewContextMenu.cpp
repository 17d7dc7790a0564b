#include "app/PreviewContextMenu.h"

#include "app/Menu.h"
#include "app/MenuTags.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QWidget>

namespace vellora::app {

namespace {

struct ContextItem
{
    int tag; // 0: a separator
    const char *title;
};

// Their titles say what they act on, where the menu bar's own are shorter.
const ContextItem kItems[] = {
    {MenuTag::PlaceAndEmbed, QT_TRANSLATE_NOOP("PreviewContextMenu", "Place & Embed Image…")},
    {MenuTag::PlaceAndEmbedMultiple, QT_TRANSLATE_NOOP("PreviewContextMenu", "Place & Embed Multiple Images…")},
    {MenuTag::AddToAutoFlow, QT_TRANSLATE_NOOP("PreviewContextMenu", "Add Images to Auto-Flow…")},
    {0, nullptr},
    {MenuTag::ShowPictureInFileManager, QT_TRANSLATE_NOOP("PreviewContextMenu", "Show in File Manager")},
    {MenuTag::OpenPicture, QT_TRANSLATE_NOOP("PreviewContextMenu", "Open with Default App")},
    {MenuTag::ShowInfo, QT_TRANSLATE_NOOP("PreviewContextMenu", "Show Image Info")},
    {0, nullptr},
    {MenuTag::ShowImagePreviews, QT_TRANSLATE_NOOP("PreviewContextMenu", "Show Image Previews")},
    {MenuTag::ShowGuidesAndMarkers, QT_TRANSLATE_NOOP("PreviewContextMenu", "Show Guides and Markers")},
    {MenuTag::ShowAutoFlowLinks, QT_TRANSLATE_NOOP("PreviewContextMenu", "Show Auto-Flow Links")},
    {0, nullptr},
    {MenuTag::ZoomIn, QT_TRANSLATE_NOOP("PreviewContextMenu", "Zoom In")},
    {MenuTag::ZoomOut, QT_TRANSLATE_NOOP("PreviewContextMenu", "Zoom Out")},
    {MenuTag::FitToWindow, QT_TRANSLATE_NOOP("PreviewContextMenu", "Fit to Window")},
    {0, nullptr},
    {MenuTag::SelectAllCellsOnPage, QT_TRANSLATE_NOOP("PreviewContextMenu", "Select All Cells on Page")},
};

// Enabled when the tag's command may run now; ticked as the twin in the menu bar is
// (which the twin's own state function keeps).
void follow(const Menu &menu, QAction *item, int tag)
{
    item->setEnabled(menu.mayRun(tag));
    if (const QAction *twin = menu.actionForTag(tag); twin && twin->isCheckable()) {
        item->setCheckable(true);
        item->setChecked(twin->isChecked());
    }
}

} // namespace

QMenu *installPreviewContextMenu(Menu &menu, QWidget &pageView)
{
    auto *context = new QMenu(&pageView);
    context->setObjectName(QStringLiteral("previewContextualMenu"));
    QList<std::pair<QAction *, int>> items;
    for (const ContextItem &entry : kItems) {
        if (entry.tag == 0) {
            context->addSeparator();
            continue;
        }
        // Shown as it stands: "&" in a title is no keyboard mnemonic.
        const QString title = QCoreApplication::translate("PreviewContextMenu", entry.title);
        QAction *item = context->addAction(QString(title).replace(QLatin1Char('&'), QLatin1String("&&")));
        item->setData(entry.tag);
        QObject::connect(item, &QAction::triggered, &menu, [&menu, tag = entry.tag] { menu.run(tag); });
        items.append({item, entry.tag});
    }
    const auto refresh = [&menu, items] {
        for (const auto &[item, tag] : items)
            follow(menu, item, tag);
    };
    refresh();
    // Every refresh of the menu bar's enabling, and one more as the menu opens.
    QObject::connect(&menu, &Menu::enablingChanged, context, refresh);
    QObject::connect(context, &QMenu::aboutToShow, &menu, &Menu::updateEnabling);
    pageView.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&pageView, &QWidget::customContextMenuRequested, context,
                     [context, &pageView](const QPoint &position) { context->popup(pageView.mapToGlobal(position)); });
    return context;
}

} // namespace vellora::app
