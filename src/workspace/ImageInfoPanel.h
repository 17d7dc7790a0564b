#pragma once

#include "workspace/ImageInfoReport.h"
#include "workspace/InspectorState.h"

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTextEdit;

namespace vellora::model {
class ModelRoot;
}
namespace vellora::platform {
class DefaultApplicationFinder;
}

namespace vellora::workspace {

// The image information popover's panel: the report on the one selected picture, or the
// reason there is none, with Copy (plain text) and Save (an RTF file written whole).
// The inspector hands it every state it shows. Main thread only.
class ImageInfoPanel final : public QWidget
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit ImageInfoPanel(model::ModelRoot &model, QWidget *parent = nullptr);
    ~ImageInfoPanel() override;

    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Resets the panel, then reports the picture or shows why there is nothing to report.
    void showState(const InspectorState &state);

    const QString &picturePath() const { return m_picturePath; }
    // The report as plain text (built now when it waits for the panel to show).
    QString reportText();
    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }
    QTextEdit *textView() const { return m_text; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *saveButton() const { return m_save; }

    void copyToClipboard();
    // Asks where to save, proposing "<name>_Info.rtf"; saveTo() writes the answer.
    void chooseSaveFile();
    bool saveTo(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showReport();

    model::ModelRoot &m_model;
    std::unique_ptr<platform::DefaultApplicationFinder> m_applications;
    Clock m_clock = [] { return QDateTime::currentDateTime(); };
    QString m_picturePath;
    ImageInfoReport m_report;
    bool m_reportPending = false;

    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    QTextEdit *m_text = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace vellora::workspace
