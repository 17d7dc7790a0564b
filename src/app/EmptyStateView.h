#pragma once

#include "model/ModelEvents.h"

#include <QAbstractButton>
#include <QWidget>

namespace vellora::model {
class AppDocuments;
}

namespace vellora::app {

// A large button of the empty state: a drawn symbol above its title on a pale blue
// rounded field that brightens while the pointer is over it.
class EmptyStateButton final : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Symbol { Plus, Folder };

    EmptyStateButton(const QString &title, Symbol symbol, QWidget *parent = nullptr);

    bool hovered() const { return m_hovered; }
    void setHovered(bool hovered);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Symbol m_symbol;
    bool m_hovered = false;
};

// What the preview area shows while no document is open: "New Document…" and
// "Open Document…" side by side in its middle.
//
// Hosting: construct it once at start-up as a child of the preview area:
//     new EmptyStateView(model.appDocuments(), model.globals().events(), previewArea);
// It covers its parent and follows the parent's size by itself, and shows itself exactly
// while !AppDocuments::emptyStateHidden() (it follows ModelEvents::openDocumentsChanged
// with DocumentsChange::Visibility). New asks for the new-document sheet, refusing a
// sixth document; Open asks for a document file to open. Main thread only.
class EmptyStateView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize kButtonSize{210, 90};

    EmptyStateView(model::AppDocuments &documents, model::ModelEvents &events, QWidget *previewArea);

    EmptyStateButton *newButton() const { return m_newButton; }
    EmptyStateButton *openButton() const { return m_openButton; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followDocuments();
    void layoutButtons();

    model::AppDocuments &m_documents;
    EmptyStateButton *m_newButton;
    EmptyStateButton *m_openButton;
};

} // namespace vellora::app
