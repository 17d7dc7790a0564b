#pragma once

#include "app/MenuEnabling.h"

#include <QHash>
#include <QObject>
#include <functional>

class QAction;
class QMainWindow;
class QMenu;

namespace vellora::model {
class ModelRoot;
}
namespace vellora::exporting {
class OutputExport;
}

namespace vellora::app {

// The menu bar of the main window: every item with its title, shortcut and tag, and
// its enabling from one rule (isMenuItemEnabled) over the facts it depends on,
// recomputed whenever one of them changes and whenever a menu opens. Every command
// checks the same rule again before it runs, so a shortcut can never do what the
// disabled item would not. An item whose command is not installed stays disabled.
class Menu final : public QObject
{
    Q_OBJECT
public:
    Menu(QMainWindow &window, model::ModelRoot &model, exporting::OutputExport &run, QObject *parent = nullptr);
    ~Menu() override;

    QAction *actionForTag(int tag) const { return m_actions.value(tag); }
    QMenu *recentMenu() const { return m_recentMenu; }

    // Installs the command of the tag (panels that come later install theirs).
    void setCommand(int tag, const std::function<void()> &command);
    bool hasCommand(int tag) const { return m_commands.contains(tag); }
    // A panel's own action takes the item's place (its shortcuts stay the only ones):
    // it keeps the item's title and tag, and is enabled when the rule allows it and
    // `available` (when given) answers true.
    void adoptAction(int tag, QAction *action, const std::function<bool()> &available = {});
    // The item shows a check mark where `checked` answers true.
    void setCheckedState(int tag, const std::function<bool()> &checked);
    // The frame commands as the page-item inspector wants them.
    void setInspectorWanted(int tag, bool enabled);

    MenuFacts facts() const;
    // Whether the tag's command may run now (its rule over the facts as they are now).
    bool mayRun(int tag) const;
    // Runs the tag's command when its rule allows it now; false otherwise.
    bool run(int tag);
    void updateEnabling();

Q_SIGNALS:
    // The enabling was computed again (the facts may have changed).
    void enablingChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMenu *addMenu(const QString &title);
    QAction *addItem(QMenu *menu, int tag, const QString &title, const QList<QKeySequence> &shortcuts = {});
    void rebuildRecentMenu();

    QMainWindow &m_window;
    model::ModelRoot &m_model;
    exporting::OutputExport &m_run;
    QHash<int, QAction *> m_actions;
    QHash<int, std::function<void()>> m_commands;
    QHash<int, bool> m_inspectorWanted;
    QHash<int, std::function<bool()>> m_available;
    QHash<int, std::function<bool()>> m_checked;
    QMenu *m_recentMenu = nullptr;
};

} // namespace vellora::app
