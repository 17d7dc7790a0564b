#pragma once

#include <QList>
#include <QString>

namespace vellora::render {

// A run of characters drawn bold, italic or both: [start, start + length) in UTF-16
// indexes of StyledText::text.
struct StyleRun
{
    int start = 0;
    int length = 0;
    bool bold = false;
    bool italic = false;

    bool operator==(const StyleRun &) const = default;
};

// Composed text with its style markers taken out: the plain text and the bold and
// italic runs they marked, in order, never overlapping, plain stretches left out.
struct StyledText
{
    QString text;
    QList<StyleRun> runs;
};

// Reads the bold and italic markers of composed text. "Bold on" and "italic on" hold
// until their "off" or the end of the text; an "off" without an "on" does nothing;
// nesting in any order gives bold italic; repeated markers do not stack.
StyledText parseStyleMarkers(const QString &marked);

} // namespace vellora::render
