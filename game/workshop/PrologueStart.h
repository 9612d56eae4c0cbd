// The prologue of a new game: types the nine paragraphs of Plots one 16-bit
// text unit at a time over a stack of story pictures, lets the player skip to
// the whole paragraph and go on with the next button, fades the picture above
// away (with the "flip" effect) when a paragraph begins a new picture, and
// after the last paragraph fades the whole panel out in 1 s while the start
// picture is shown. Lives on the prologue panel of the workshop scene, which
// the hub (WorkshopGameManager) shows at stage `proglogue`; the panel's skip
// and next controls call SkipContent and OnNextPlotButtonClick. It counts in
// UTF-16 units with engine/core/Utf8.h, as the `expect textlen` check does.
#pragma once

#include <string>

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/dialogue/PlotMsg.h"
#include "game/dialogue/TapToAdvance.h"
#include "game/dialogue/TextSpeed.h"

namespace game {

class PrologueStart : public eng::Behaviour, public TypingLine {
  public:
    static constexpr float kDefaultTypeSpeed = 10.0f;
    static constexpr float kFadeDuration = 1.0f;

    // Units typed per second at the normal text speed; the player's text-speed
    // choice (TextSpeed, read as each paragraph begins) halves or doubles it, or
    // shows each paragraph whole.
    float typeSpeed = kDefaultTypeSpeed;
    // Every reference below is required: a scene without one does not load.
    eng::Ref<eng::Text> prologueText;
    eng::Ref<eng::Button> nextPlot;
    eng::Ref<eng::SceneObject> nextTip;
    // The whole prologue; its CanvasGroup carries the closing fade.
    eng::Ref<eng::SceneObject> prologuePanel;
    eng::Ref<eng::SceneObject> startCGImage;
    // The story pictures, stacked with plot1Image on top; each has a CanvasGroup.
    eng::Ref<eng::SceneObject> plot1Image;
    eng::Ref<eng::SceneObject> plot3Image;
    eng::Ref<eng::SceneObject> plot4Image;
    eng::Ref<eng::SceneObject> plot5Image;
    eng::Ref<eng::SceneObject> plot7Image;
    eng::Ref<eng::SceneObject> plot8Image;
    eng::Ref<eng::SceneObject> plot9Image;

    const PlotMsg* curPlot = nullptr;
    std::string curPlotText;
    // Seconds since the last typed unit; not reset by a new paragraph.
    float timer = 0;
    // Units shown so far.
    int currentCharIndex = 0;
    bool isSkipped = false;

    static void DescribeFields(eng::Fields<PrologueStart>& f);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTick() override;

    // Shows the whole paragraph at once and enables the next button.
    void SkipContent();
    // The next button: the next paragraph, or after the last the closing fade.
    void OnNextPlotButtonClick();
    // 1 s fades of any panel with a CanvasGroup. PanelFadeIn shows it first;
    // PanelFadeOut hides it at the end.
    void PanelFadeIn(eng::SceneObject& panel);
    void PanelFadeOut(eng::SceneObject& panel);

    // TypingLine: a tap on the panel while a paragraph types shows it whole.
    bool LineTyping() const override;
    void CompleteLine() override { SkipContent(); }

    // The text speed the current paragraph types at.
    TextSpeed textSpeed() const { return textSpeed_; }

    // The length of the current paragraph in UTF-16 units.
    int plotLength() const { return int(curPlotUnits_.size()); }
    // The picture that fades away when `plot` begins, or null when `plot`
    // keeps the picture of the paragraph before it.
    eng::SceneObject* PictureLeavingFor(const PlotMsg* plot) const;

  private:
    // The scene-data forms of the fades: the panel by object path.
    void PanelFadeInAt(const std::string& path);
    void PanelFadeOutAt(const std::string& path);
    void SetPlot(const PlotMsg* plot);
    void ShowComplete();
    // The 1 s fade of a panel's CanvasGroup: out to 0 and then hidden, or in to 1.
    eng::Routine Fade(eng::Ref<eng::SceneObject> panel, bool out);
    void SetGroupAlpha(eng::SceneObject& panel, float alpha);
    // Whether the start picture is made ready while it is still hidden.
    void PrepareStartPicture(bool ready);

    std::u16string curPlotUnits_;
    TextSpeed textSpeed_ = TextSpeed::normal;
    eng::RoutineHandle closing_;
};

}  // namespace game
