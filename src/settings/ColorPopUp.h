#pragma once

#include "model/Schema.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <functional>

class QMenu;
class QToolButton;

namespace vellora::model {
class ModelRoot;
}

namespace vellora::settings {

// One colour setting's pair of controls: a colour well that shows the stored colour and
// opens the colour dialog, and a pull-down of thirteen named colours with swatches, the
// current one ticked, and an item that opens the colour dialog. A chosen colour is stored
// through the model's typed setter. Main thread only.
class ColorPopUp : public QWidget
{
    Q_OBJECT

public:
    // When a choice in the pull-down redraws the preview: the frame and background colours
    // only when a named colour was taken; the page texts' colours for every item but the
    // colour dialog's.
    enum class PreviewRefresh { WhenColorTaken, ExceptColorDialogItem };

    // The pull-down's items by index: 0 its title, 1…13 the named colours, 14 a
    // separator, 15 the colour dialog.
    static constexpr int firstNamedItem = 1;
    static constexpr int namedColorCount = 13;
    static constexpr int colorDialogItem = 15;

    // The colour dialog: answers an invalid colour when cancelled.
    using ColorChooser = std::function<QColor(const QColor &initial, QWidget *parent)>;

    ColorPopUp(model::ModelRoot &model, const model::schema::Setting<QColor> &key,
               PreviewRefresh refresh = PreviewRefresh::WhenColorTaken, QWidget *parent = nullptr);
    ~ColorPopUp() override;

    // Sets the well from the stored colour.
    void loadControls();

    // The pull-down's action for the item at the index (see above); other items do nothing.
    void chooseItem(int index);
    // The picker button's action: the same as the colour dialog item.
    void openColorDialog();
    // The well's action: stores the colour shown in the well and redraws the preview.
    void wellAction();

    QColor wellColor() const { return m_wellColor; }
    void setWellColor(const QColor &color);

    // Rebuilds ticks and swatches from the stored colour, as before the menu opens.
    void updateMenu();

    // Replaces the colour dialog (tests, or another panel's chooser).
    void setColorChooser(ColorChooser chooser);

    QToolButton *well() const { return m_well; }
    QToolButton *pullDown() const { return m_pullDown; }
    QMenu *menu() const { return m_menu; }

    // The named colour of the item (1…13); invalid for any other index.
    static QColor namedColor(int index);
    // Same colour when red, green, blue and alpha each differ by less than 0.0001; an
    // invalid colour equals nothing.
    static bool colorsEqual(const QColor &a, const QColor &b);
    // A 26 × 14 swatch: the colour inside a one-point border 20 % darker.
    static QPixmap swatch(const QColor &color, qreal devicePixelRatio = 1.0);

Q_SIGNALS:
    // The stored colour changed through these controls.
    void colorChosen(const QColor &color);

private:
    void storeWellColor();
    void refreshPreview();
    void paintWell();

    model::ModelRoot &m_model;
    model::schema::Setting<QColor> m_key;
    PreviewRefresh m_refresh;
    QColor m_wellColor;
    QToolButton *m_well = nullptr;
    QToolButton *m_pullDown = nullptr;
    QMenu *m_menu = nullptr;
    ColorChooser m_chooser;
};

} // namespace vellora::settings
