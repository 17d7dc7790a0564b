#include "app/PreviewContextMenu.h"

#include "app/Menu.h"
#include "app/MenuTags.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace vellora::app {

QMenu *installPreviewContextMenu(Menu &menu, QWidget &pageView)
{
    auto *context = new QMenu(&pageView);
    context->setObjectName(QStringLiteral("previewContextualMenu"));
    // 0 marks a separator; positions follow the inspector's context-menu items.
    const int tags[] = {MenuTag::PlaceAndEmbed,
                        MenuTag::Replace,
                        MenuTag::Remove,
                        0,
                        MenuTag::ShowPictureInFileManager,
                        MenuTag::OpenPicture,
                        MenuTag::ShowInfo,
                        0,
                        MenuTag::ShowImagePreviews,
                        MenuTag::ShowGuidesAndMarkers,
                        MenuTag::ShowAutoFlowLinks};
    for (const int tag : tags) {
        QAction *action = tag != 0 ? menu.actionForTag(tag) : nullptr;
        if (action)
            context->addAction(action);
        else
            context->addSeparator();
    }
    QObject::connect(context, &QMenu::aboutToShow, &menu, &Menu::updateEnabling);
    pageView.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&pageView, &QWidget::customContextMenuRequested, context,
                     [context, &pageView](const QPoint &position) { context->popup(pageView.mapToGlobal(position)); });
    return context;
}

} // namespace vellora::app
