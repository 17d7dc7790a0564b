/*
 * Gives typed access to the layout sizes, by two routes. Page, picture-frame and grid values use
 * the inherited typed readers, and their setters go through setGlobal(). Caption-frame values
 * bypass both and use the "Captions" map directly.
 */
#include "model/Document.h"

#include "model/keys/CaptionsKeys.h"
#include "model/keys/DocumentKeys.h"

namespace vellora::model {

namespace doc = keys::document;
namespace cap = keys::captions;

float Document::pageW() const
{
    return floatValue(doc::width);
}

float Document::pageH() const
{
    return floatValue(doc::height);
}

float Document::picFrameW() const
{
    return floatValue(doc::pictureFrameWidth);
}

void Document::setPicFrameW(float width)
{
    setGlobal(QVariant(width), doc::pictureFrameWidth);
}

float Document::picFrameH() const
{
    return floatValue(doc::pictureFrameHeight);
}

void Document::setPicFrameH(float height)
{
    setGlobal(QVariant(height), doc::pictureFrameHeight);
}

int Document::rowCount() const
{
    return intValue(doc::rowCount);
}

int Document::columnCount() const
{
    return intValue(doc::columnCount);
}

float Document::textFrameH() const
{
    // An absent or non-numeric value reads as 0 here, by QVariant's own conversion; no default is
    // looked up.
    return m_globals.getCaptionsValue().value(cap::textFrameHeight).toFloat();
}

float Document::textFrameOffset() const
{
    return m_globals.getCaptionsValue().value(cap::textFrameOffset).toFloat();
}

void Document::setTextFrameW(float width)
{
    // The insert must reach the live map: on a copy of the area the new width would be lost.
    m_globals.getCaptionsValue().insert(cap::textFrameWidth, QVariant(width));
}

void Document::setTextFrameH(float height)
{
    m_globals.getCaptionsValue().insert(cap::textFrameHeight, QVariant(height));
}

void Document::setTextFrameOffset(float offset)
{
    m_globals.getCaptionsValue().insert(cap::textFrameOffset, QVariant(offset));
}

} // namespace vellora::model
