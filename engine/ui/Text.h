// A text label: `text` drawn at `fontSize` canvas units in `color` inside its
// object's rectangle, aligned by `alignment`, wrapped at the rectangle's width
// when `wrap` is set, lines `lineSpacing` times the font's line height apart.
// LF and CR LF break lines (a lone CR too). Scene data sets the fields; game
// code changes them through the setters, which bump `version()` so the
// renderer can keep rendered lines until something changes (it must also
// re-wrap when the rectangle's width changes, which version() does not track).
// UiSystem::LabelText (what the script runner's text checks read) reads `text()`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject
#include "engine/ui/Alignment.h"

namespace eng {

class Text : public Behaviour {
  public:
    // --- Reading (renderer, game code) ---
    const std::string& text() const { return text_; }
    int fontSize() const { return fontSize_; }
    Color color() const { return color_; }
    Alignment alignment() const { return alignment_; }
    bool wrap() const { return wrap_; }
    float lineSpacing() const { return lineSpacing_; }
    // Bumped by every setter that changes something; starts at 1.
    uint64_t version() const { return version_; }
    // The text split at its hard line breaks (LF, CR LF, lone CR); wrapping
    // at the rectangle's width is the renderer's, which knows the glyphs.
    std::vector<std::string> Lines() const;
    // The colour to draw with: color() with its alpha times the group alpha.
    Color DrawColor() const;

    // --- Changing ---
    void SetText(std::string text);
    void SetFontSize(int size);
    void SetColor(Color c);
    void SetAlignment(Alignment a);
    void SetWrap(bool wrap);
    void SetLineSpacing(float spacing);

    // Catches pointers (off by default, so a label on a button lets the
    // button's image take the press).
    bool raycastTarget = false;

    // Fields: text, fontSize (36), color, alignment ("topLeft"), wrap (true),
    // lineSpacing (1), raycastTarget (false). Op: SetText(string).
    static void DescribeFields(Fields<Text>& f);

  private:
    void Changed() { ++version_; }
    std::string text_;
    int fontSize_ = 36;
    Color color_{0.196f, 0.196f, 0.196f, 1};
    Alignment alignment_ = Alignment::TopLeft;
    bool wrap_ = true;
    float lineSpacing_ = 1;
    uint64_t version_ = 1;
};

}  // namespace eng
