#pragma once

#include "app/FontRouting.h"

#include <QDialog>
#include <QFont>

class QLabel;
class QListWidget;

namespace vellora::app {

// The typeface panel: a floating, non-modal dialog offering an installed family and one
// of its styles, never a size (each font's size has a field of its own). Every choice is
// announced at once with typefaceChosen(); FontRouting hands it to the fonts being
// edited. The font buttons of the layout and caption settings show it with the font
// they edit as the current one:
//     panel.setCurrentFont(FontRouting::fontForStoredName(storedName));
//     panel.show(); panel.raise();
// Main thread only.
class TypefacePanel : public QDialog
{
    Q_OBJECT

public:
    explicit TypefacePanel(QWidget *parent = nullptr);

    // Selects the font's family and style without announcing them.
    void setCurrentFont(const QFont &font);
    Typeface currentTypeface() const;

Q_SIGNALS:
    void typefaceChosen(const vellora::app::Typeface &typeface);

private:
    void fillStyles(const QString &family, const QString &preferredStyle);
    void announce();

    QListWidget *m_families = nullptr;
    QListWidget *m_styles = nullptr;
    QLabel *m_sample = nullptr;
    bool m_quiet = false;
};

} // namespace vellora::app
