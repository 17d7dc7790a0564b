/*
 * Strips style markers from text in one pass. Two flags hold the current bold and italic state; a
 * marker only changes a flag, and another character is kept and, while a flag is set, extends or
 * starts a run.
 */
#include "render/StyledText.h"

#include "model/StyleMarkers.h"

namespace vellora::render {

StyledText parseStyleMarkers(const QString &marked)
{
    namespace style = model::style;
    StyledText out;
    out.text.reserve(marked.size());
    bool bold = false;
    bool italic = false;
    for (const QChar c : marked) {
        if (c == style::boldOnChar) {
            bold = true;
        } else if (c == style::boldOffChar) {
            bold = false;
        } else if (c == style::italicOnChar) {
            italic = true;
        } else if (c == style::italicOffChar) {
            italic = false;
        } else {
            const int index = int(out.text.size());
            out.text += c;
            if (!bold && !italic)
                continue;
            if (!out.runs.isEmpty()) {
                StyleRun &last = out.runs.last();
                // After plain "a", bold "bc" gives {1, 2}: c has index 2 = 1 + 1, so it joins. A
                // plain gap breaks this.
                if (last.start + last.length == index && last.bold == bold && last.italic == italic) {
                    ++last.length;
                    continue;
                }
            }
            out.runs.append(StyleRun{index, 1, bold, italic});
        }
    }
    return out;
}

} // namespace vellora::render
