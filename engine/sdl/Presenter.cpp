#include "engine/sdl/Presenter.h"

#include <algorithm>
#include <thread>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace eng {

namespace {

constexpr auto kFrameBudget = std::chrono::microseconds(16667);  // 60 fps
// Headless, nothing shows a frame, so nothing waits for the renderer: a
// software rasteriser would queue frames without end (megabytes a second).
// Every this many drawn frames the loop waits until the renderer caught up.
constexpr int kFramesInFlight = 8;
// A vsync'd present that returns faster than this is not waiting for the
// display (a virtual screen, a driver that ignores it): cap by sleeping.
constexpr auto kVsyncTooFast = std::chrono::milliseconds(4);

std::string RendererNameOf(SDL_Renderer* r) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(r, &info) == 0 && info.name ? info.name : "unknown";
}

// Headless drawing goes through the same GL path as a phone where Mesa gives
// one; the software renderer is the last resort. SDL's own render-driver hint
// (SDL_RENDER_DRIVER=software, say) is tried first, so a benchmark can compare
// renderers on the same run.
SDL_Renderer* CreateHeadlessRenderer(SDL_Window* w) {
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    for (const char* name : {asked ? asked : "", "opengles2", "opengl", "software"}) {
        if (!*name) continue;
        int index = -1;
        for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
            SDL_RendererInfo info;
            if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::string(info.name) == name) index = i;
        }
        if (index < 0) continue;
        if (SDL_Renderer* r = SDL_CreateRenderer(w, index, SDL_RENDERER_TARGETTEXTURE)) return r;
    }
    return nullptr;
}

}  // namespace

Key KeyFromSdl(int code) {
    struct Pair {
        SDL_Keycode sdl;
        Key key;
    };
    static constexpr Pair kKeys[] = {
        {SDLK_LEFT, Key::Left},
        {SDLK_RIGHT, Key::Right},
        {SDLK_UP, Key::Up},
        {SDLK_DOWN, Key::Down},
        {SDLK_a, Key::A},
        {SDLK_d, Key::D},
        {SDLK_w, Key::W},
        {SDLK_s, Key::S},
        {SDLK_e, Key::E},
        {SDLK_f, Key::F},
        {SDLK_q, Key::Q},
        {SDLK_r, Key::R},
        {SDLK_j, Key::J},
        {SDLK_k, Key::K},
        {SDLK_SPACE, Key::Space},
        {SDLK_TAB, Key::Tab},
        {SDLK_ESCAPE, Key::Escape},
        {SDLK_AC_BACK, Key::Escape},  // the phone's back button
        {SDLK_RETURN, Key::Return},
        {SDLK_KP_ENTER, Key::Return},
        {SDLK_BACKSPACE, Key::Backspace},
        {SDLK_F11, Key::F11},
        {SDLK_LALT, Key::LAlt},
        {SDLK_RALT, Key::RAlt},
        {SDLK_1, Key::Num1},
        {SDLK_KP_1, Key::Num1},
        {SDLK_2, Key::Num2},
        {SDLK_KP_2, Key::Num2},
        {SDLK_3, Key::Num3},
        {SDLK_KP_3, Key::Num3},
    };
    for (const Pair& p : kKeys)
        if (p.sdl == code) return p.key;
    return Key::None;
}

// --- Lifetime ---

Presenter::Presenter(World& world, PresenterOptions options) : world_(world), options_(std::move(options)) {}

std::unique_ptr<Presenter> Presenter::Create(World& world, PresenterOptions options, std::string& error) {
    std::unique_ptr<Presenter> p(new Presenter(world, std::move(options)));
    if (!p->Open(error)) return nullptr;
    return p;
}

bool Presenter::Open(std::string& error) {
    if (options_.headless) {
        // Headless always means offscreen: it is the driver with GL renderers.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        // A software renderer draws into the window's own pixels. Left to
        // itself, SDL hands an offscreen window those through a hidden GL
        // renderer, which would load Mesa (about 75 MB) and upload every
        // frame to a texture no one sees.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    // Touches come as finger events and the mouse as mouse events; neither is
    // copied into the other, so one tap is one press.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    videoInit_ = true;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        error = std::string("SDL_ttf: ") + TTF_GetError();
        return false;
    }
    ttfInit_ = true;
    IMG_Init(IMG_INIT_PNG);
    imgInit_ = true;

    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    int w = options_.windowWidth, h = options_.windowHeight;
    if (options_.headless) {
        flags |= SDL_WINDOW_HIDDEN;
        w = std::max(1, options_.headlessWidth);
        h = std::max(1, options_.headlessHeight);
    } else {
        flags |= SDL_WINDOW_RESIZABLE;
#if defined(__ANDROID__)
        flags |= SDL_WINDOW_FULLSCREEN;
#endif
    }
    window_ =
        SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
        error = std::string("window: ") + SDL_GetError();
        return false;
    }
    if (!options_.headless) SDL_SetWindowMinimumSize(window_, 480, 270);

    if (options_.headless) {
        renderer_ = CreateHeadlessRenderer(window_);
    } else {
        Uint32 rf = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
        if (options_.vsync) rf |= SDL_RENDERER_PRESENTVSYNC;
        renderer_ = SDL_CreateRenderer(window_, -1, rf);
        if (!renderer_)
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!renderer_) {
        error = std::string("renderer: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0)
        vsync_ = !options_.headless && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    rendererName_ = RendererNameOf(renderer_);

    FontFace font = options_.font;
    if (font.path.empty()) {
        if (auto built = world_.FindAsset("fonts/jiangxin-sc.ttf"))
            font = {built->string(), 0};
        else
            font = SystemChineseFace();
    }
    world_.log.Info("text font: " + font.path +
                    (font.index ? " (face " + std::to_string(font.index) + ")" : ""));
    painter_ = std::make_unique<Painter>(renderer_, world_, font);
    if (!options_.rasterDir.empty()) painter_->textures().KeepRastersIn(options_.rasterDir);
    if (!UpdateLayout()) {
        error = std::string("canvas target: ") + SDL_GetError();
        return false;
    }
    world_.log.Info("drawing with the " + rendererName_ + " renderer at " + std::to_string(targetW_) + "x" +
                    std::to_string(targetH_) + (vsync_ ? ", vsync" : ""));
    lastFrame_ = std::chrono::steady_clock::now();
    return true;
}

Presenter::~Presenter() {
    painter_.reset();  // its textures and fonts go before the renderer
    if (target_) SDL_DestroyTexture(target_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (imgInit_) IMG_Quit();
    if (ttfInit_) TTF_Quit();
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Presenter::Closing() {
    // The window goes at once: the teardown after this (the sound's device
    // first) takes a moment the player need not watch.
    if (window_) SDL_HideWindow(window_);
    if (painter_) painter_->textures().StopWorkers();
}

bool Presenter::UpdateLayout() {
    int ow = options_.headlessWidth, oh = options_.headlessHeight;
    if (!options_.headless && SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0)
        SDL_GetWindowSize(window_, &ow, &oh);
    letterbox_ = Letterbox::Fit(ow, oh);
    if (target_ && targetW_ == letterbox_.width && targetH_ == letterbox_.height) return true;
    if (target_) SDL_DestroyTexture(target_);
    targetW_ = letterbox_.width;
    targetH_ = letterbox_.height;
    target_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, targetW_, targetH_);
    if (!target_) return false;
    // Drawn 1:1 into the letterbox, so no filtering is needed when copying it out.
    SDL_SetTextureScaleMode(target_, SDL_ScaleModeNearest);
    MarkStale();
    return true;
}

// --- Frame ---

void Presenter::Draw() {
    if (paused_ && !options_.headless) return;  // a backgrounded app must not draw
    drewLastFrame_ = false;
    if (!UpdateLayout()) {
        world_.log.Error(std::string("canvas target lost: ") + SDL_GetError());
        return;
    }
    // One raster made ahead and done becomes a texture each frame, so the
    // frame that first draws them (a cover lifting) does not make them all.
    painter_->textures().BeginFrame();
    // A still scene is not drawn again: the target and the window keep the last frame.
    bool changed = painter_->Prepare(targetW_, targetH_);
    if (!changed && !stale_) {
        ++framesSkipped_;
        return;
    }
    SDL_SetRenderTarget(renderer_, target_);
    painter_->Render();
    SDL_SetRenderTarget(renderer_, nullptr);
    if (options_.headless) {
        SDL_RenderFlush(renderer_);
        // The first frame is waited for, so when it was drawn is when it was done.
        if (framesDrawn_ == 0 || (framesDrawn_ + 1) % kFramesInFlight == 0) WaitForRenderer();
    } else {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_Rect box{letterbox_.x, letterbox_.y, letterbox_.width, letterbox_.height};
        SDL_RenderCopy(renderer_, target_, nullptr, &box);
        SDL_RenderPresent(renderer_);
    }
    painter_->EndFrame();
    if (framesDrawn_ == 0)
        firstFrameDrawnAtMs_ =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
    stale_ = false;
    drewLastFrame_ = true;
    ++framesDrawn_;
}

void Presenter::WaitForRenderer() {
    // Reading a pixel back cannot return before every command drawn into the
    // target has been carried out.
    SDL_SetRenderTarget(renderer_, target_);
    Uint32 px = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_ARGB8888, &px, 4);
    SDL_SetRenderTarget(renderer_, nullptr);
}

void Presenter::WaitForNextFrame() {
    using Clock = std::chrono::steady_clock;
    auto now = Clock::now();
    auto spent = now - lastFrame_;
    if (!drewLastFrame_) {
        // Nothing was presented, so vsync held nothing back: sleep until the
        // frame's time is up or an event comes, whichever is first.
        if (spent < kFrameBudget) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(kFrameBudget - spent).count();
            SDL_WaitEventTimeout(nullptr, int(std::max<long long>(1, left)));
        }
        lastFrame_ = Clock::now();
        return;
    }
    if (vsync_) {
        // Trust vsync until it is seen not to hold frames back.
        fastFrames_ = spent < kVsyncTooFast ? fastFrames_ + 1 : 0;
        if (fastFrames_ < 30) {
            lastFrame_ = now;
            return;
        }
        vsync_ = false;
        world_.log.Info("vsync does not hold frames back here; capping at 60 fps by sleeping");
    }
    if (spent < kFrameBudget) std::this_thread::sleep_for(kFrameBudget - spent);
    lastFrame_ = Clock::now();
}

bool Presenter::SaveScreenshot(const std::string& pngPath) {
    // A skipped frame showed what the target holds; a target that lost its
    // pixels, or was never drawn, is drawn now. A frame that drew a picture
    // scaled from a nearby size while its exact raster was under way is drawn
    // again once that raster is done, so a screenshot never depends on how
    // fast a worker thread was.
    if (painter_->textures().standInsThisFrame() > 0) {
        painter_->textures().WaitForPending();
        MarkStale();
    }
    if (stale_) Draw();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, targetW_, targetH_, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!s) {
        world_.log.Error(std::string("screenshot: ") + SDL_GetError());
        return false;
    }
    // The target still holds the last frame: read it, not the window's back
    // buffer, which presenting may have swapped away.
    SDL_SetRenderTarget(renderer_, target_);
    int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, s->pixels, s->pitch);
    SDL_SetRenderTarget(renderer_, nullptr);
    // Headless at another aspect than the canvas's: the whole output, with the
    // letterbox bars, as a phone of that shape shows it.
    const Letterbox& lb = letterbox_;
    if (rc == 0 && options_.headless && (lb.outputWidth != targetW_ || lb.outputHeight != targetH_)) {
        SDL_Surface* whole =
            SDL_CreateRGBSurfaceWithFormat(0, lb.outputWidth, lb.outputHeight, 32, SDL_PIXELFORMAT_ABGR8888);
        if (whole) {
            SDL_FillRect(whole, nullptr, SDL_MapRGBA(whole->format, 0, 0, 0, 255));
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
            SDL_Rect at{lb.x, lb.y, targetW_, targetH_};
            rc = SDL_BlitSurface(s, nullptr, whole, &at);
            SDL_FreeSurface(s);
            s = whole;
        } else {
            rc = -1;
        }
    }
    bool ok = rc == 0 && IMG_SavePNG(s, pngPath.c_str()) == 0;
    if (!ok) world_.log.Error("screenshot " + pngPath + " not saved: " + SDL_GetError());
    SDL_FreeSurface(s);
    return ok;
}

// --- Window ---

void Presenter::ToggleFullscreen() {
    if (options_.headless) return;
    fullscreen_ = !fullscreen_;
    if (SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        world_.log.Warning(std::string("fullscreen: ") + SDL_GetError());
        fullscreen_ = !fullscreen_;
    }
}

// --- Events ---

bool Presenter::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    return !quit_;
}

bool Presenter::WaitWhilePaused(int maxMs) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, maxMs)) {
        HandleEvent(e);
        while (SDL_PollEvent(&e)) HandleEvent(e);
    }
    // The time spent away is not a frame: the next frame starts afresh.
    lastFrame_ = std::chrono::steady_clock::now();
    return !quit_;
}

Vec2 Presenter::WindowPointToCanvas(float x, float y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    return letterbox_.WindowToCanvas({x, y}, ww, wh);
}

void Presenter::MarkStale() {
    stale_ = true;
    if (painter_) painter_->Invalidate();
}

void Presenter::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (!paused) MarkStale();  // back from the background: the window shows nothing of ours
    if (paused) ReleaseHeldInput();
    world_.SendAppPause(paused);
}

void Presenter::SetFocused(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    if (!focused) ReleaseHeldInput();
    world_.SendAppFocus(focused);
}

void Presenter::ReleaseHeldInput() {
    // Keys and the pointer released while the window was away never send their
    // up events: let go of them now, so nothing stays held.
    for (int k = 1; k < int(Key::Count); ++k)
        if (world_.input.GetKey(Key(k))) world_.input.KeyUp(Key(k));
    for (int id = 0; id < Input::kPointers; ++id)
        if (world_.input.Pointer(id).held) world_.input.PointerUp(id, world_.input.Pointer(id).position);
    fingers_.Clear();
}

void Presenter::HandleEvent(const SDL_Event& e) {
    Input& in = world_.input;
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            quit_ = true;
            world_.Quit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            SetPaused(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            SetPaused(false);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    SetFocused(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    SetFocused(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    SetPaused(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    SetPaused(false);
                    MarkStale();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    UpdateLayout();
                    MarkStale();  // the letterbox bars moved
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                    MarkStale();  // the window's pixels may be gone
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN: {
            if (e.key.repeat) break;
            SDL_Keycode code = e.key.keysym.sym;
            bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            if (code == SDLK_F11 || (alt && (code == SDLK_RETURN || code == SDLK_KP_ENTER))) {
                ToggleFullscreen();
                if (code != SDLK_F11) break;  // Alt+Enter is the window's, not the game's
            }
            if (Key k = KeyFromSdl(code); k != Key::None) in.KeyDown(k);
            break;
        }
        case SDL_KEYUP:
            if (Key k = KeyFromSdl(e.key.keysym.sym); k != Key::None && in.GetKey(k)) in.KeyUp(k);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
            in.PointerDown(Input::kMouse, WindowPointToCanvas(float(e.button.x), float(e.button.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
            in.PointerUp(Input::kMouse, WindowPointToCanvas(float(e.button.x), float(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            in.PointerMove(Input::kMouse, WindowPointToCanvas(float(e.motion.x), float(e.motion.y)));
            break;
        // Touches that SDL makes up from the mouse are the mouse's already.
        case SDL_FINGERDOWN:
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            if (int n = fingers_.Down(e.tfinger.touchId, e.tfinger.fingerId))
                in.PointerDown(n, letterbox_.NormalisedToCanvas({e.tfinger.x, e.tfinger.y}));
            break;
        case SDL_FINGERMOTION:
            if (int n = fingers_.Find(e.tfinger.touchId, e.tfinger.fingerId))
                in.PointerMove(n, letterbox_.NormalisedToCanvas({e.tfinger.x, e.tfinger.y}));
            break;
        case SDL_FINGERUP:
            if (int n = fingers_.Up(e.tfinger.touchId, e.tfinger.fingerId))
                in.PointerUp(n, letterbox_.NormalisedToCanvas({e.tfinger.x, e.tfinger.y}));
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The target's pixels are gone; the next frame draws them again.
            MarkStale();
            break;
        default:
            break;
    }
}

}  // namespace eng
