// The SDL2 window and renderer of one World: opens SDL video, a resizable
// landscape window (or, headless, the offscreen driver with the Mesa GL
// renderer when it can be made, else the software one), draws each frame of
// the scene into a target texture that holds the whole 1920 × 1080 canvas at
// the window's real pixel size (headless: letterboxed into a chosen output,
// 1920 × 1080 unless told otherwise, and screenshots are that size), letterboxes it into the window and
// presents. It feeds the window's events to the World's Input (keys, mouse and touches as the one primary
// pointer, in canvas units) and app events (focus, background, quit), saves screenshots, and caps the frame
// rate.
//
// It is the World's Display service (engine/scene/Display.h), added after the
// UiSystem by the one function that builds a game world (app/GameWorld.h) or
// by a test:
//     auto presenter = eng::Presenter::Create(world, presenterOptions, error);
//     if (presenter) world.Add<eng::Display>(std::move(presenter));
//
// Sections: Options · Lifetime · Frame · Window · Events · Inspection
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/input/FingerNumbers.h"
#include "engine/input/Input.h"
#include "engine/scene/Display.h"
#include "engine/scene/World.h"
#include "engine/sdl/Letterbox.h"
#include "engine/sdl/Painter.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace eng {

// --- Options ---
struct PresenterOptions {
    // Offscreen driver, a fixed 1920 × 1080 target, nothing shown, no frame cap.
    bool headless = false;
    int windowWidth = 1280, windowHeight = 720;  // points, desktop only
    // Headless: the output's size in pixels. The canvas is letterboxed into it
    // as into a window, and screenshots are of the whole output, bars
    // included, so a 1440 × 1080 or 2400 × 1080 run shows a 4:3 or 20:9 phone.
    int headlessWidth = 1920, headlessHeight = 1080;
    std::string title = "匠心";
    // The face text is drawn with. Empty path: fonts/jiangxin-sc.ttf from the
    // assets, else the system's Simplified Chinese face.
    FontFace font;
    bool vsync = true;
    // Where SVG rasters are kept between runs (TextureCache::KeepRastersIn);
    // empty: nowhere, every picture is rasterised afresh.
    std::filesystem::path rasterDir;
};

// An SDL key code → our key; Key::None for keys the game does not use.
Key KeyFromSdl(int sdlKeycode);

class Presenter : public System, public Display {
  public:
    // --- Lifetime ---
    // Opens video, window and renderer; null (with the reason in `error`) when
    // SDL cannot give a window or renderer. It joins the frame once added to the World.
    static std::unique_ptr<Presenter> Create(World& world, PresenterOptions options, std::string& error);
    ~Presenter() override;
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // --- Frame ---
    // The World's drawing phase: the scene into the canvas target, then (with a
    // window) the target letterboxed into the window, presented. Skipped when
    // nothing on it would change (nothing moved, showed, hid or changed its
    // picture, text, colour or alpha) and the window kept its pixels.
    void Draw() override;
    // The World is closing: the window is hidden, and the raster workers start
    // nothing more and finish the picture they are on while the services
    // destroyed before this one close (the sound waits out its device), not after.
    void Closing() override;
    // Window runs: waits out the rest of a 1/60 s frame when vsync does not
    // already hold the loop back, so an idle game does not spin a core; after
    // a skipped draw it sleeps on the event queue, so input still wakes it.
    void WaitForNextFrame() override;
    // Saves the last drawn frame (the canvas target) as PNG; draws one first if
    // the target holds none. False (and a log line) when it cannot.
    bool SaveScreenshot(const std::string& pngPath) override;

    // --- Window ---
    void ToggleFullscreen();
    bool fullscreen() const { return fullscreen_; }

    // --- Events ---
    // Feeds every pending event to the World. False once the app must quit.
    bool PumpEvents() override;
    // One event (tests push their own through here).
    void HandleEvent(const SDL_Event& e);
    // Minimised or sent to the background: the app loop stops drawing and
    // waits in WaitWhilePaused until it comes back.
    bool paused() const override { return paused_; }
    bool focused() const { return focused_; }
    // Blocks on events for up to `maxMs` while paused; false once the app must quit.
    bool WaitWhilePaused(int maxMs = 100) override;

    // --- Inspection ---
    const Letterbox& letterbox() const { return letterbox_; }
    const std::string& rendererName() const { return rendererName_; }
    bool vsync() const { return vsync_; }
    bool headless() const { return options_.headless; }
    // Frames drawn, and frames whose drawing was skipped as nothing changed.
    int framesDrawn() const { return framesDrawn_; }
    int framesSkipped() const { return framesSkipped_; }
    bool drewLastFrame() const { return drewLastFrame_; }
    double firstFrameDrawnAtMs() const override { return firstFrameDrawnAtMs_; }
    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Texture* canvasTarget() const { return target_; }
    Painter& painter() { return *painter_; }

  private:
    Presenter(World& world, PresenterOptions options);
    bool Open(std::string& error);
    // Re-reads the output size; remakes the canvas target when the letterbox changed.
    bool UpdateLayout();
    // The target (or the window) no longer shows the last frame: draw the next one.
    void MarkStale();
    // Headless: blocks until the renderer has carried out what it was given.
    void WaitForRenderer();
    void SetPaused(bool paused);
    void SetFocused(bool focused);
    void ReleaseHeldInput();
    Vec2 WindowPointToCanvas(float x, float y) const;

    World& world_;
    PresenterOptions options_;
    bool videoInit_ = false, ttfInit_ = false, imgInit_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* target_ = nullptr;
    int targetW_ = 0, targetH_ = 0;
    std::unique_ptr<Painter> painter_;
    Letterbox letterbox_;
    std::string rendererName_;
    bool vsync_ = false;
    bool fullscreen_ = false;
    bool paused_ = false, focused_ = true, quit_ = false;
    int framesDrawn_ = 0, framesSkipped_ = 0;
    bool stale_ = true, drewLastFrame_ = false;
    double firstFrameDrawnAtMs_ = 0;
    // Each finger down is a pointer of its own; the mouse is Input::kMouse.
    FingerNumbers fingers_;
    // Frame cap bookkeeping.
    std::chrono::steady_clock::time_point lastFrame_{};
    int fastFrames_ = 0;
};

}  // namespace eng
