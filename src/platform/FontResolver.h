#pragma once

#include <QHash>
#include <QString>

namespace vellora::platform {

// A font as the settings name it, resolved to an installed family through fontconfig.
struct ResolvedFont
{
    QString family;      // an installed family, never an alias
    int weight = 400;    // CSS/OpenType scale: 400 regular, 700 bold
    bool italic = false; // the named face is italic or oblique
    bool condensed = false;
    bool hasBoldFace = false;   // the family has a real bold face
    bool hasItalicFace = false; // the family has a real italic or oblique face
    bool fellBack = false;      // nothing of that name is installed: the system font
};

// Resolves the font names the settings store: family names and aliases ("Helvetica",
// answered by Nimbus Sans), PostScript names of installed faces ("NimbusSans-Bold"),
// and PostScript-style names of families that are only aliases here ("Helvetica-Bold",
// "Arial-BoldMT", "TimesNewRomanPSMT"). A name that matches nothing gives the system
// sans-serif font in its regular face.
//
// Results are cached; one resolver belongs to one thread (it is part of TextEngine).
class FontResolver
{
public:
    ResolvedFont resolve(const QString &settingsName);

    // The family fontconfig gives for a name nobody installs: what unknown names
    // would silently fall back to.
    static QString fallbackFamily();

private:
    QHash<QString, ResolvedFont> m_cache;
    QString m_fallbackFile;
    bool m_fallbackFileKnown = false;
};

} // namespace vellora::platform
