/*
 * Edits a one-line template held as a row of elements, in which a position is a count of units
 * that locate turns into an element index and an offset. Token insertion and removal clamp their
 * positions, then split any literal an edge falls inside, so that whole elements can be added or
 * dropped. Caret movement uses the same lookup and steps by grapheme within a literal. Literals
 * rewritten by a split or a join pass through keptLiteral, so they cannot read back as tokens once
 * stored.
 */
#include "model/TemplateModel.h"

#include "model/TokenNames.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace vellora::model {

namespace {

qsizetype unitsOf(const TemplateModel::Element &element)
{
    return element.token ? 1 : element.stored.size();
}

// Figure spaces mark tokens and a one-line field has no line breaks, so typed and
// pasted text carries neither.
QString literalText(QString text)
{
    // Goes before the loop so that a CR LF pair becomes one space; the loop alone would make two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar &c : text) {
        if (c == tokens::tokenDelimiter || c == u'\n' || c == u'\r' || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}

// A literal must not read back as a token: one that an edit left beginning and ending
// with a figure space loses the last one.
QString keptLiteral(QString text)
{
    // A lone figure space passes this test too, being both first and last character, while an
    // empty string fails it, so back() has a character to replace. Replacing rather than removing
    // keeps the length, and with it the unit positions callers hold.
    if (tokens::isTokenElement(text))
        text.back() = u' ';
    return text;
}

} // namespace

TemplateModel::TemplateModel(const QVariant &storedTemplate)
{
    const QStringList stored = tokens::templateElements(storedTemplate);
    for (const QString &element : stored) {
        // An empty element has no units, so no position could ever address it.
        if (!element.isEmpty())
            m_elements.append({element, tokens::isTokenElement(element)});
    }
}

QStringList TemplateModel::stored() const
{
    QStringList list;
    list.reserve(m_elements.size());
    for (const Element &element : m_elements)
        list.append(element.stored);
    return list;
}

qsizetype TemplateModel::length() const
{
    return unitsBefore(m_elements.size());
}

qsizetype TemplateModel::unitsBefore(qsizetype index) const
{
    qsizetype units = 0;
    for (qsizetype i = 0; i < index; ++i)
        units += unitsOf(m_elements.at(i));
    return units;
}

// Adds up units until the position falls inside an element. A boundary belongs to the element that
// begins there: with the literal "abc" followed by a token, 2 gives {0, 2} and 3 gives {1, 0}. A
// negative position gives the start of the row.
TemplateModel::Location TemplateModel::locate(qsizetype position) const
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < m_elements.size(); ++i) {
        const qsizetype units = unitsOf(m_elements.at(i));
        if (position < start + units)
            return {i, std::max<qsizetype>(0, position - start)};
        start += units;
    }
    return {m_elements.size(), 0};
}

bool TemplateModel::isTokenAt(qsizetype position) const
{
    const Location at = locate(position);
    return position >= 0 && at.index < m_elements.size() && m_elements.at(at.index).token;
}

qsizetype TemplateModel::splitAt(qsizetype position)
{
    const Location at = locate(position);
    // A token is a single unit and so has offset 0 here; only literals get split below.
    if (at.offset == 0)
        return at.index;
    const QString text = m_elements.at(at.index).stored;
    m_elements[at.index].stored = keptLiteral(text.left(at.offset));
    m_elements.insert(at.index + 1, {keptLiteral(text.mid(at.offset)), false});
    return at.index + 1;
}

qsizetype TemplateModel::insertElementsAt(qsizetype index, const QList<Element> &elements)
{
    qsizetype units = 0;
    for (const Element &element : elements) {
        if (element.stored.isEmpty())
            continue;
        m_elements.insert(index++, element);
        units += unitsOf(element);
    }
    return units;
}

qsizetype TemplateModel::insertText(qsizetype position, const QString &text)
{
    position = std::clamp<qsizetype>(position, 0, length());
    const QString literal = literalText(text);
    if (literal.isEmpty())
        return position;
    // Text joins a literal it touches, the left one first, and gets its own element only where
    // neither neighbour is a literal.
    const Location at = locate(position);
    if (at.offset > 0) {
        m_elements[at.index].stored.insert(at.offset, literal);
    } else if (at.index > 0 && !m_elements.at(at.index - 1).token) {
        m_elements[at.index - 1].stored.append(literal);
    } else if (at.index < m_elements.size() && !m_elements.at(at.index).token) {
        m_elements[at.index].stored.prepend(literal);
    } else {
        m_elements.insert(at.index, {literal, false});
    }
    // Uses the converted length, which is shorter than the argument's when that held CR LF pairs.
    return position + literal.size();
}

qsizetype TemplateModel::insertToken(qsizetype position, const QString &name)
{
    position = std::clamp<qsizetype>(position, 0, length());
    if (name.isEmpty() || name == tokens::filler)
        return position;
    return insertElements(position, {{tokens::tokenElement(name), true}});
}

qsizetype TemplateModel::insertElements(qsizetype position, const QList<Element> &elements)
{
    position = std::clamp<qsizetype>(position, 0, length());
    return position + insertElementsAt(splitAt(position), elements);
}

void TemplateModel::remove(qsizetype from, qsizetype to)
{
    from = std::clamp<qsizetype>(from, 0, length());
    to = std::clamp<qsizetype>(to, from, length());
    if (from == to)
        return;
    // Splitting at the start leaves unit positions unchanged, so the end can still be located
    // afterwards, and the second split lies at or after the first index. Removing [2, 4) from
    // "abcdef" gives "ab", "cd", "ef" with first 1 and last 2, then "abef" after the join.
    const qsizetype first = splitAt(from);
    const qsizetype last = splitAt(to);
    m_elements.remove(first, last - first);
    // The literals on both sides of the gap become one again.
    if (first > 0 && first < m_elements.size() && !m_elements.at(first - 1).token && !m_elements.at(first).token) {
        // Joining can bring a leading and a trailing figure space into one literal, hence the
        // second check.
        m_elements[first - 1].stored = keptLiteral(m_elements.at(first - 1).stored + m_elements.at(first).stored);
        m_elements.remove(first);
    }
}

QList<TemplateModel::Element> TemplateModel::slice(qsizetype from, qsizetype to) const
{
    TemplateModel part = *this;
    // The tail goes first because removing the head would shift the end position.
    part.remove(to, part.length());
    part.remove(0, from);
    return part.m_elements;
}

qsizetype TemplateModel::nextPosition(qsizetype position) const
{
    if (position < 0)
        return 0;
    if (position >= length())
        return length();
    const Location at = locate(position);
    const Element &element = m_elements.at(at.index);
    if (element.token)
        return position + 1;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, element.stored);
    finder.setPosition(at.offset);
    const qsizetype next = finder.toNextBoundary();
    // The finder counts from the start of the element, so that start is added back. A letter
    // followed by a combining accent is passed in one step of two units.
    return position - at.offset + (next < 0 ? element.stored.size() : next);
}

qsizetype TemplateModel::previousPosition(qsizetype position) const
{
    if (position <= 0)
        return 0;
    position = std::min(position, length());
    const Location at = locate(position - 1);
    const Element &element = m_elements.at(at.index);
    if (element.token)
        return position - 1;
    // First unit of the element that ends at or contains the caret. With a token followed by
    // "abc", position 3 gives start 1; the finder begins at 2, steps back to 1, and the result is
    // 2.
    const qsizetype start = position - 1 - at.offset;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, element.stored);
    finder.setPosition(position - start);
    const qsizetype previous = finder.toPreviousBoundary();
    return start + std::max<qsizetype>(0, previous);
}

int TemplateModel::tokenCount() const
{
    return static_cast<int>(
        std::count_if(m_elements.cbegin(), m_elements.cend(), [](const Element &element) { return element.token; }));
}

int TemplateModel::tokenCount(const QVariant &storedTemplate)
{
    const QStringList elements = tokens::templateElements(storedTemplate);
    return static_cast<int>(std::count_if(elements.cbegin(), elements.cend(), tokens::isTokenElement));
}

QString TemplateModel::tokenCountText(int count)
{
    if (count == 0)
        return tr("No tokens");
    if (count == 1)
        return tr("1 token");
    return tr("%1 tokens").arg(count);
}

QString TemplateModel::displayName(const QString &element)
{
    QString name = element;
    name.remove(tokens::tokenDelimiter);
    name.remove(tokens::tokenSeparator);
    // The lookup key is UTF-8 because some names hold characters outside ASCII, such as the return
    // sign. Without a translation the name itself comes back.
    return QCoreApplication::translate("TokenNames", name.toUtf8().constData());
}

} // namespace vellora::model
