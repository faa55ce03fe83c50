// The 3D text component.
#include "platform/engine/ui/text_mesh.h"

namespace engine {

void TextMesh::SetText(std::string value) { text = std::move(value); }

}  // namespace engine
