#include "model/Document.h"

#include "model/keys/DocumentKeys.h"

namespace vellora::model {

Document::Document(Globals &globals) : m_globals(globals) {}

QVariant Document::getGlobal(const QString &key) const
{
    if (isColorKey(key))
        return access::colorValue(m_globals.getDocumentValue(), key);
    return access::plainValue(m_globals.getDocumentValue(), key);
}

void Document::setGlobal(const QVariant &value, const QString &key)
{
    access::storeValue(m_globals.getDocumentValue(), value, key, access::ColorStorage::Archived);
    m_globals.recordGlobalChange();
}

bool Document::isColorKey(const QString &key)
{
    namespace d = keys::document;
    return key == d::backgroundColor || key == d::pictureBoxColor || key == d::strokeColor
        || key == d::headersColor || key == d::footersColor || key == d::picFrameShadowColor
        || key == d::watermarkColor || key == d::polaroidColor;
}

} // namespace vellora::model
