#pragma once

#include "controls/Appearance.h"
#include "model/ModelEvents.h"
#include "model/NewDocument.h"

#include <QAbstractButton>
#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;

namespace vellora::model {
class AppDocuments;
class Preferences;
} // namespace vellora::model

namespace vellora::controls {
class NumericField;
}

namespace vellora::app {

// One template of the new-document sheet, drawn: a page with the template's grid of
// picture frames (with caption strips when it has caption frames), or the tilted
// pictures of a collage; a ring marks the selected one. Presses never darken it.
class TemplateButton final : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Look { Grid, Collage };

    explicit TemplateButton(bool landscape, QWidget *parent = nullptr);

    void setSelectedTemplate(bool selected);
    bool selectedTemplate() const { return m_selected; }
    // Values below 1 count as 1.
    void setGrid(int rows, int columns);
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    void setShowCaptionFrames(bool show);
    bool showCaptionFrames() const { return m_captions; }
    void setLook(Look look);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_landscape;
    bool m_selected = false;
    int m_rows = 1;
    int m_columns = 1;
    bool m_captions = false;
    Look m_look = Look::Grid;
};

// The sheet in which a new document is set up: page type and size, units, number of
// pages, and one of eight templates (Classic, Mosaic, Photo Collage or a Custom grid,
// each portrait or landscape). Its choices live in the preferences; Create makes the
// document through AppDocuments.
//
// Hosting: construct one at start-up, after the model, with the main window as parent:
//     new SplashSheet(model.appDocuments(), model.preferences(), model.globals().events(), &window);
// It shows itself as a window-modal sheet while AppDocuments::splashShown() holds (it
// follows ModelEvents::openDocumentsChanged with DocumentsChange::Splash) and closes
// itself when that ends; the host does nothing more. Main thread only.
class SplashSheet final : public QDialog, public controls::Surface
{
    Q_OBJECT
public:
    static constexpr float kMinimumSide = 144; // points: two inches

    SplashSheet(model::AppDocuments &documents, model::Preferences &preferences, model::ModelEvents &events,
                QWidget *mainWindow);
    ~SplashSheet() override;

    int templateIndex() const { return m_templateIndex; }

    // The sheet's buttons.
    void create();
    void openDocument();
    void cancel();

    // Escape and the window's close button cancel.
    void reject() override;
    // The sheet's own fill, in either appearance.
    QColor surfaceColor() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildControls();
    QGridLayout *buildTemplates();
    void loadControls();
    void followSplashState();
    void refreshDimensionFields();
    void refreshUnits();
    void applyAppearance(bool dark);
    void pageTypeChosen(int index);
    void turnPage(bool landscape);
    void templateChosen(int index);
    void customChoiceChanged();
    void updateCustomTemplates();
    void unitsChosen(int index);
    void sizeTyped();
    int units() const;

    model::AppDocuments &m_documents;
    model::Preferences &m_preferences;

    QComboBox *m_pageType = nullptr;
    controls::NumericField *m_width = nullptr;
    controls::NumericField *m_height = nullptr;
    QLabel *m_widthUnit = nullptr;
    QLabel *m_heightUnit = nullptr;
    QComboBox *m_units = nullptr;
    controls::NumericField *m_pages = nullptr;
    QComboBox *m_preset = nullptr;
    QComboBox *m_orientation = nullptr;
    QCheckBox *m_captions = nullptr;
    std::array<TemplateButton *, 8> m_templates{};
    std::array<QLabel *, 4> m_templateTitles{};
    int m_templateIndex = model::ClassicPortrait;
};

} // namespace vellora::app
