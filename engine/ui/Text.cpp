/*
 * Keeps a label's state and derives from it the lines and colour to draw. Each setter ignores an
 * equal value, otherwise stores it and calls Changed(), so an unmoved version() means no setter
 * has altered the label.
 */
#include "engine/ui/Text.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

namespace eng {

std::vector<std::string> Text::Lines() const {
    // Starting with one empty line keeps back() valid: "" gives one empty line, "a\n" gives "a"
    // and "".
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text_.size(); ++i) {
        char c = text_[i];
        if (c == '\r') {
            if (i + 1 < text_.size() && text_[i + 1] == '\n') ++i;  // CR LF is one break
            lines.emplace_back();
        } else if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

Color Text::DrawColor() const {
    Color c = color_;
    // Read afresh on each call: a change of group alpha does not bump version().
    c.a *= CanvasGroup::AlphaAt(object());
    return c;
}

void Text::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    Changed();
}

void Text::SetFontSize(int size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    Changed();
}

void Text::SetColor(Color c) {
    if (c == color_) return;
    color_ = c;
    Changed();
}

void Text::SetAlignment(Alignment a) {
    if (a == alignment_) return;
    alignment_ = a;
    Changed();
}

void Text::SetWrap(bool wrap) {
    if (wrap == wrap_) return;
    wrap_ = wrap;
    Changed();
}

void Text::SetLineSpacing(float spacing) {
    if (spacing == lineSpacing_) return;
    lineSpacing_ = spacing;
    Changed();
}

void Text::DescribeFields(Fields<Text>& f) {
    // Fields bind straight to the members, without a version bump; the SetText op goes through the
    // setter and gets one.
    f.Field("text", &Text::text_);
    f.Field("fontSize", &Text::fontSize_);
    f.Field("color", &Text::color_);
    f.Field("alignment", &Text::alignment_);
    f.Field("wrap", &Text::wrap_);
    f.Field("lineSpacing", &Text::lineSpacing_);
    f.Field("raycastTarget", &Text::raycastTarget);
    f.Op("SetText", &Text::SetText);
}

}  // namespace eng
