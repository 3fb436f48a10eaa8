/*
 * Only stores the optional font; updating, drawing and finishing are left to derived classes.
 */
#include "zarn/floatymessages/FloatyMessage.h"

#include "qx/IFont.h"

namespace zarn {
namespace floatymessages {

FloatyMessage::FloatyMessage(const boost::shared_ptr<qx::IFont>& font) : m_Font(font) {}

FloatyMessage::~FloatyMessage() {}

}  // namespace floatymessages
}  // namespace zarn
