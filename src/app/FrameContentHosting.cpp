/*
 * Builds a single set of frame content commands and points both the inspector's callbacks and the
 * menu's commands at it, so a button and its menu item run the same code. A child object of the
 * inspector owns the set, while the callbacks hold only references to it. The menu's callbacks
 * therefore must not run once the inspector has been destroyed.
 */
#include "app/FrameContentHosting.h"

#include "app/Menu.h"
#include "app/MenuTags.h"
#include "workspace/FrameContentCommands.h"
#include "workspace/InspectorPanel.h"

#include <QObject>
#include <memory>

namespace vellora::app {

namespace {

// Keeps the commands alive as long as the inspector whose buttons call them.
class CommandsHolder final : public QObject
{
public:
    CommandsHolder(std::unique_ptr<workspace::FrameContentCommands> commands, QObject *parent)
        : QObject(parent), m_commands(std::move(commands))
    {
    }
    workspace::FrameContentCommands &commands() { return *m_commands; }

private:
    std::unique_ptr<workspace::FrameContentCommands> m_commands;
};

// Maps by name instead of casting, so the two enums need not agree in their numeric values. Right
// leaves the switch for the final return, which also gives a result for a value outside the four.
workspace::SpanStep spanStep(workspace::SpanDirection direction)
{
    switch (direction) {
    case workspace::SpanDirection::Up:
        return workspace::SpanStep::Up;
    case workspace::SpanDirection::Down:
        return workspace::SpanStep::Down;
    case workspace::SpanDirection::Left:
        return workspace::SpanStep::Left;
    case workspace::SpanDirection::Right:
        break;
    }
    return workspace::SpanStep::Right;
}

} // namespace

void hostFrameContentCommands(Menu &menu, workspace::InspectorPanel &inspector, model::ModelRoot &model,
                              workspace::FrameSelection &frames, workspace::PageItemTypeChanges &changes,
                              model::UserInteraction &user)
{
    // The inspector, as parent, deletes the holder, so the raw pointer needs no delete here. A
    // second call for the same inspector would add another holder, and the first would stay until
    // the inspector goes.
    auto *holder =
        new CommandsHolder(std::make_unique<workspace::FrameContentCommands>(model, frames, changes, user), &inspector);
    workspace::FrameContentCommands &content = holder->commands();

    workspace::InspectorCommands &commands = inspector.commands();
    // Each lambda's reference binds to the commands object on the heap, not to the local name, so
    // it stays valid after this function returns.
    commands.replaceOrPlace = [&content] { content.importOrReplace(); };
    commands.remove = [&content] { content.removeImage(); };
    commands.span = [&content](workspace::SpanDirection direction) { content.span(spanStep(direction)); };
    commands.flip = [&content] { content.flipHorizontally(); };

    menu.setCommand(MenuTag::PlaceAndEmbed, [&content] { content.embedChosenFile(); });
    menu.setCommand(MenuTag::Replace, [&content] { content.importOrReplace(); });
    menu.setCommand(MenuTag::Remove, [&content] { content.removeImage(); });
    menu.setCommand(MenuTag::FitToFrame, [&content] { content.fitManualImage(); });
    menu.setCommand(MenuTag::FillFrame, [&content] { content.fillManualImage(); });
    menu.setCommand(MenuTag::Center, [&content] { content.centerManualImage(); });
    menu.setCommand(MenuTag::ActualSize, [&content] { content.actualSizeImage(); });
    menu.setCommand(MenuTag::FlipHorizontally, [&content] { content.flipHorizontally(); });
}

} // namespace vellora::app
