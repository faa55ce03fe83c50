// The 3D text component.
#include "platform/engine/ui/text_mesh.h"

#include "platform/engine/core/utf16_text.h"
#include "platform/engine/media/render_list.h"

namespace engine {

void TextMesh::SetText(std::string value) { text = std::move(value); }

int TextMesh::TextLength() const { return Utf16Length(text); }

void TextMesh::SetTextPrefix(std::string_view full, int units) { text = Utf16Prefix(full, units); }

void TextMesh::LiveChanged(bool live) {
    if (RenderList* list = RenderList::Of(*this, live)) list->SetDrawable(*this, DrawKind::Text, live);
}

}  // namespace engine
