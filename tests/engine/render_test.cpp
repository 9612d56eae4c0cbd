// The SDL backend, headless on the offscreen driver: a Chinese label lands
// inside its box and nowhere else, an SVG stays sharp when drawn large, the
// world draws through the camera in sorting order under the canvas, steady
// labels are not rendered again, the letterbox maps window points to canvas
// units, and window events reach the World.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sched.h>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/scene/World.h"
#include "engine/sdl/Letterbox.h"
#include "engine/sdl/Presenter.h"
#include "engine/sdl/RasterStore.h"
#include "engine/sdl/TextRenderer.h"
#include "engine/ui/Camera2D.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/common/Utf8Cases.h"

namespace {

namespace fs = std::filesystem;
using namespace eng;

struct Rgba {
    int r, g, b, a;
};

// Pixels of a frame, y down from the top-left.
struct Frame {
    int w = 0, h = 0;
    std::vector<uint8_t> px;  // RGBA
    Rgba At(int x, int y) const {
        const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

Frame FromSurface(SDL_Surface* s) {
    Frame f;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    f.w = c->w;
    f.h = c->h;
    f.px.resize(size_t(f.w) * size_t(f.h) * 4);
    for (int y = 0; y < f.h; ++y)
        std::memcpy(&f.px[size_t(y) * size_t(f.w) * 4],
                    static_cast<uint8_t*>(c->pixels) + std::ptrdiff_t(y) * c->pitch, size_t(f.w) * 4);
    SDL_FreeSurface(c);
    return f;
}

// A black vertical bar 2 px wide at x = 49..51 on a white square, 100 × 100.
constexpr const char* kBarSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">)"
    R"(<rect x="0" y="0" width="100" height="100" fill="#ffffff"/>)"
    R"(<rect x="49" y="0" width="2" height="100" fill="#000000"/></svg>)";
// A plain red square, 100 × 100, for the world's sprites.
constexpr const char* kRedSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect width="100" height="100" fill="#ff0000"/></svg>)";
constexpr const char* kBlueSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect width="100" height="100" fill="#0000ff"/></svg>)";

// A picture slow to rasterise: `circles` overlapping translucent gradient
// discs on white, `w` × `h`, so a raster asked for ahead is still under way a
// moment later.
std::string SlowSvg(int w, int h, int circles) {
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(w) + "' height='" +
                      std::to_string(h) +
                      "'><defs><radialGradient id='g'><stop offset='0' stop-color='#f00'/>"
                      "<stop offset='1' stop-color='#00f'/></radialGradient></defs>"
                      "<rect width='100%' height='100%' fill='#fff'/>";
    for (int i = 0; i < circles; ++i)
        svg += "<circle cx='" + std::to_string(i * 37 % w) + "' cy='" + std::to_string(i * 53 % h) + "' r='" +
               std::to_string(w / 5) + "' fill='url(#g)' opacity='0.5'/>";
    return svg + "</svg>";
}

class RenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        dir = fs::temp_directory_path() / ("jx-render-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "assets" / "art");
        Write(dir / "assets/art/bar.svg", kBarSvg);
        Write(dir / "assets/art/red.svg", kRedSvg);
        Write(dir / "assets/art/blue.svg", kBlueSvg);
        WorldOptions wo;
        wo.dataDir = dir / "data";
        wo.headless = true;
        wo.assetDirs = {dir / "assets", JX_GEN_ASSET_DIR, JX_ASSET_DIR};
        world = std::make_unique<World>(wo);
        world->Add<UiSystem>();
    }
    void TearDown() override {
        world.reset();
        fs::remove_all(dir);
    }
    static void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

    void Open(PresenterOptions po = {}) {
        po.headless = po.headless || !windowed;
        std::string error;
        std::unique_ptr<Presenter> p = Presenter::Create(*world, po, error);
        ASSERT_TRUE(p) << error;
        presenter = &world->Add<Display>(std::move(p));
    }

    // An interface object at canvas rectangle (x, y) of size (w, h), anchored at the centre.
    SceneObject* UiObject(const std::string& name, float cx, float cy, float w, float h,
                          SceneObject* parent = nullptr) {
        SceneObject* o = world->CreateObject(name, parent);
        o->rect = RectPlacement{};
        o->rect->anchoredPosition = {cx, cy};
        o->rect->sizeDelta = {w, h};
        return o;
    }
    Image* Background(Color c) {
        auto* img = UiObject("Background", 0, 0, 1920, 1080)->Add<Image>();
        img->color = c;
        return img;
    }

    Frame Read() {
        SDL_Renderer* r = presenter->renderer();
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(
            0, presenter->letterbox().width, presenter->letterbox().height, 32, SDL_PIXELFORMAT_ABGR8888);
        SDL_SetRenderTarget(r, presenter->canvasTarget());
        EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ABGR8888, s->pixels, s->pitch), 0)
            << SDL_GetError();
        SDL_SetRenderTarget(r, nullptr);
        Frame f = FromSurface(s);
        SDL_FreeSurface(s);
        return f;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame(Time::kHeadlessFrame);
    }

    fs::path dir;
    bool windowed = false;
    std::unique_ptr<World> world;
    Presenter* presenter = nullptr;  // owned by the World
};

// Canvas rectangle → pixel box at 1 px per unit (the headless target).
struct PixelBox {
    int x0, y0, x1, y1;  // inclusive-exclusive
    bool Contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};
PixelBox ToPixels(Rect r) {
    return {int(r.x + 960), int(540 - (r.y + r.h)), int(r.x + r.w + 960), int(540 - r.y)};
}

TEST_F(RenderTest, ChineseLabelInksOnlyItsBoxAndTheScreenshotIsFullSize) {
    Open();
    Background({1, 1, 1, 1});
    SceneObject* labelObj = UiObject("Label", -200, 120, 640, 300);
    auto* label = labelObj->Add<Text>();
    // Longer than one line of the box: it must wrap between the characters.
    label->SetText("鲁班锁的各个部件靠什么相互咬合？\r\n这张宣纸送给你。下次再来试试吧。");
    label->SetFontSize(48);
    label->SetColor({0, 0, 0, 1});
    Frames(1);

    fs::path png = dir / "label.png";
    ASSERT_EQ(world->Get<Display>(), presenter);
    ASSERT_TRUE(world->Get<Display>()->SaveScreenshot(png.string()));
    SDL_Surface* s = IMG_Load(png.string().c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    Frame f = FromSurface(s);
    SDL_FreeSurface(s);
    ASSERT_EQ(f.w, 1920);
    ASSERT_EQ(f.h, 1080);
    if (const char* keep = std::getenv("JX_KEEP_SCREENSHOT"))
        fs::copy_file(png, keep, fs::copy_options::overwrite_existing);

    PixelBox box = ToPixels(labelObj->CanvasRect());
    int inside = 0, outside = 0, lowestInkRow = 0, rightmostInk = 0;
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x) {
            Rgba p = f.At(x, y);
            if (p.r > 200 && p.g > 200 && p.b > 200) continue;  // background
            if (box.Contains(x, y)) {
                ++inside;
                lowestInkRow = std::max(lowestInkRow, y);
                rightmostInk = std::max(rightmostInk, x);
            } else {
                ++outside;
            }
        }
    EXPECT_GT(inside, 5000) << "the label drew too little ink";
    EXPECT_EQ(outside, 0) << "ink outside the label's box";
    // Two hard lines, each wrapping once at 640 units: ink reaches well down the box.
    EXPECT_GT(lowestInkRow - box.y0, 3 * 48) << "the text did not wrap onto more lines";
    EXPECT_GT(rightmostInk - box.x0, 640 - 3 * 48) << "lines should fill the width before wrapping";
}

// Headless runs at a phone's or a tablet's shape: the canvas is letterboxed
// whole into the output and the screenshot is the whole output, bars included.
TEST_F(RenderTest, AHeadlessOutputOfAnotherShapeLetterboxesTheCanvasIntoTheScreenshot) {
    struct Case {
        const char* what;
        int w, h;
        int boxX, boxY, boxW, boxH;  // where the canvas lands, in output pixels
    };
    const Case cases[] = {
        {"4:3: bars above and below", 1440, 1080, 0, 135, 1440, 810},
        {"20:9: bars at the sides", 2400, 1080, 240, 0, 1920, 1080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world and presenter for each shape.
        TearDown();
        SetUp();
        PresenterOptions po;
        po.headlessWidth = c.w;
        po.headlessHeight = c.h;
        Open(po);
        Background({1, 1, 1, 1});
        Frames(1);
        const Letterbox& lb = presenter->letterbox();
        EXPECT_EQ(lb.x, c.boxX);
        EXPECT_EQ(lb.y, c.boxY);
        EXPECT_EQ(lb.width, c.boxW);
        EXPECT_EQ(lb.height, c.boxH);
        fs::path png = dir / "shape.png";
        ASSERT_TRUE(presenter->SaveScreenshot(png.string()));
        SDL_Surface* s = IMG_Load(png.string().c_str());
        ASSERT_NE(s, nullptr) << IMG_GetError();
        Frame f = FromSurface(s);
        SDL_FreeSurface(s);
        ASSERT_EQ(f.w, c.w);
        ASSERT_EQ(f.h, c.h);
        // The canvas (white) inside its box, black bars outside it.
        Rgba centre = f.At(c.w / 2, c.h / 2), corner = f.At(0, 0);
        EXPECT_GT(centre.r, 240);
        EXPECT_LT(corner.r, 10);
        Rgba inCorner = f.At(c.boxX + 2, c.boxY + 2);
        EXPECT_GT(inCorner.r, 240);
    }
}

TEST_F(RenderTest, SvgDrawnLargeKeepsAHardEdge) {
    Open();
    Background({1, 1, 1, 1});
    auto* small = UiObject("Small", -700, 0, 100, 100)->Add<Image>();
    small->picture.file = "art/bar.svg";
    auto* large = UiObject("Large", 200, 0, 800, 800)->Add<Image>();
    large->picture.file = "art/bar.svg";
    Frames(1);
    Frame f = Read();

    // Along the middle row, count the grey pixels between white and black: a
    // picture scaled up from its 100 px raster would smear each edge over ~8.
    auto greys = [&](PixelBox b) {
        int n = 0, black = 0;
        int y = (b.y0 + b.y1) / 2;
        for (int x = b.x0; x < b.x1; ++x) {
            int v = f.At(x, y).r;
            if (v < 32)
                ++black;
            else if (v < 224)
                ++n;
        }
        return std::pair{n, black};
    };
    auto [smallGrey, smallBlack] = greys(ToPixels(small->object().CanvasRect()));
    auto [largeGrey, largeBlack] = greys(ToPixels(large->object().CanvasRect()));
    EXPECT_GE(smallBlack, 1);
    EXPECT_NEAR(largeBlack, 16, 2) << "a 2 px bar drawn 8x is 16 px wide";
    EXPECT_LE(largeGrey, 4) << "the large bar's edges are blurred";
    EXPECT_LE(smallGrey, 3);

    // Drawing the same sizes again rasterises nothing new.
    int rasters = presenter->painter().textures().rasterCount();
    Frames(5);
    EXPECT_EQ(presenter->painter().textures().rasterCount(), rasters);
}

TEST_F(RenderTest, WorldDrawsThroughTheCameraInSortingOrderUnderTheCanvas) {
    Open();
    SceneObject* cam = world->CreateObject("Camera");
    cam->localPosition = {2, 0, 0};
    auto* camera = cam->Add<Camera2D>();
    camera->backgroundColor = {0, 1, 0, 1};
    // Scene order puts red last, but blue sorts above it.
    SceneObject* blue = world->CreateObject("Blue");
    blue->localPosition = {2.5f, 0, 0};
    auto* bs = blue->Add<SpriteRenderer>();
    bs->picture.file = "art/blue.svg";
    bs->sortingOrder = 5;
    SceneObject* red = world->CreateObject("Red");
    red->localPosition = {2, 0, 0};
    red->Add<SpriteRenderer>()->picture.file = "art/red.svg";
    // A canvas panel covering the top-left corner of the view.
    auto* panel = UiObject("Panel", -860, 440, 200, 200)->Add<Image>();
    panel->color = {1, 1, 1, 1};
    Frames(1);
    Frame f = Read();

    // 5.4 units half-height → 100 px per unit. Red (at the camera) spans
    // x 910..1010, blue (0.5 units right) 960..1060 and is on top.
    auto is = [](Rgba p, int r, int g, int b) {
        return std::abs(p.r - r) < 8 && std::abs(p.g - g) < 8 && std::abs(p.b - b) < 8;
    };
    EXPECT_TRUE(is(f.At(930, 540), 255, 0, 0)) << "red sprite";
    EXPECT_TRUE(is(f.At(990, 540), 0, 0, 255)) << "blue sorts above red";
    EXPECT_TRUE(is(f.At(1040, 540), 0, 0, 255));
    EXPECT_TRUE(is(f.At(1100, 540), 0, 255, 0)) << "camera background";
    EXPECT_TRUE(is(f.At(50, 50), 255, 255, 255)) << "the canvas draws over the world";

    // A sprite's picture can be a cut-out; its own pixels then set its size.
    bs->picture.hasRect = true;
    bs->picture.pixelRect = {0, 0, 50, 100};
    Frames(1);
    f = Read();
    // The left half of blue, 0.5 units wide centred at 2.5: x 985..1035.
    EXPECT_TRUE(is(f.At(975, 540), 255, 0, 0)) << "red shows left of the cut-out";
    EXPECT_TRUE(is(f.At(1030, 540), 0, 0, 255)) << "the cut-out";
    EXPECT_TRUE(is(f.At(1045, 540), 0, 255, 0)) << "nothing right of the cut-out";
}

TEST_F(RenderTest, OnlyOpaquePicturesThatMayFadeGetTexturesWithoutAlpha) {
    // A texture that ignores alpha fades faster on the software renderer but
    // is copied plainly slower, so only an opaque picture in a CanvasGroup
    // (one that may fade) gets one; the same texture pixels either way.
    Open();
    SceneObject* group = UiObject("Group", -400, 0, 400, 400);
    group->Add<CanvasGroup>();
    UiObject("InGroup", 0, 0, 200, 200, group)->Add<Image>()->picture.file = "art/red.svg";
    UiObject("Alone", 400, 0, 200, 200)->Add<Image>()->picture.file = "art/blue.svg";
    UiObject("Clear", 0, 300, 200, 200, group)->Add<Image>()->picture.file = "art/bar.svg";
    Frames(1);
    presenter->painter().textures().WaitForPending();
    Frames(1);
    struct Case {
        const char* file;
        bool alphaFree;
    };
    for (const Case c : {Case{"red.svg", true}, Case{"blue.svg", false}, Case{"bar.svg", true}}) {
        const TextureCache::Entry* e =
            presenter->painter().textures().Get((dir / "assets/art" / c.file).string(), 200, 200);
        ASSERT_TRUE(e) << c.file;
        Uint32 format = 0;
        ASSERT_EQ(SDL_QueryTexture(e->texture, &format, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(!SDL_ISPIXELFORMAT_ALPHA(format), c.alphaFree) << c.file;
    }
    const Frame f = Read();
    EXPECT_EQ(f.At(960 - 400, 540).r, 255);
    EXPECT_EQ(f.At(960 + 400, 540).b, 255);
}

TEST_F(RenderTest, GroupAlphaAndTintMultiply) {
    Open();
    Background({0, 0, 0, 1});
    SceneObject* group = UiObject("Group", 0, 0, 400, 400);
    group->Add<CanvasGroup>()->alpha = 0.5f;
    auto* img = UiObject("Img", 0, 0, 200, 200, group)->Add<Image>();
    img->color = {1, 1, 1, 1};
    img->picture.file = "art/red.svg";  // red tinted white stays red
    Frames(1);
    Frame f = Read();
    Rgba p = f.At(960, 540);
    EXPECT_NEAR(p.r, 128, 3);
    EXPECT_EQ(p.g, 0);

    img->color = {0, 1, 1, 1};  // a cyan tint takes the red away
    Frames(1);
    EXPECT_LT(Read().At(960, 540).r, 3);
}

TEST_F(RenderTest, SteadyLabelsAreNotRenderedAgain) {
    Open();
    auto* label = UiObject("Label", 0, 0, 600, 100)->Add<Text>();
    label->SetText("我来考考自己");
    Frames(1);
    TextRenderer& text = presenter->painter().text();
    int renders = text.renderCount();
    EXPECT_EQ(renders, 1);
    Frames(10);
    EXPECT_EQ(text.renderCount(), renders) << "steady text must cost no rendering";
    label->SetColor({1, 0, 0, 1});
    Frames(1);
    EXPECT_EQ(text.renderCount(), renders) << "a colour change is a tint, not a new texture";
    label->SetText("连答两道题");
    Frames(1);
    EXPECT_EQ(text.renderCount(), renders + 1);
    label->object().rect->sizeDelta.x = 300;  // a narrower box wraps afresh
    Frames(1);
    EXPECT_EQ(text.renderCount(), renders + 2);
}

TEST_F(RenderTest, HardLineBreaksAllCountTheSame) {
    Open();
    TextRenderer& text = presenter->painter().text();
    int one = text.Render("甲乙", 40, 0, Alignment::TopLeft, 1).height;
    for (const char* s : {"甲\n乙", "甲\r\n乙", "甲\r乙"}) {
        TextRenderer::Entry e = text.Render(s, 40, 0, Alignment::TopLeft, 1);
        EXPECT_GT(e.height, one * 3 / 2) << "two lines for " << s;
        EXPECT_LT(e.height, one * 3) << "not three lines for " << s;
        SDL_DestroyTexture(e.texture);
    }
    // Bad UTF-8 draws replacement marks instead of failing.
    TextRenderer::Entry bad = text.Render("\xff\xfe\xe4\xb8", 40, 0, Alignment::TopLeft, 1);
    EXPECT_NE(bad.texture, nullptr);
    SDL_DestroyTexture(bad.texture);
}

TEST(WrapLine, BreaksLikeChineseText) {
    // Every character one unit wide.
    auto unit = [](char32_t) { return 1; };
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"鲁班锁的部件", 3, {"鲁班锁", "的部件"}},
        {"这张宣纸送给你。", 7, {"这张宣纸送给", "你。"}},  // the full stop never starts a line
        {"他说：“来了”", 4, {"他说：", "“来了”"}},          // an opening quote never ends one
        {"make the lamp", 9, {"make the", "lamp"}},         // spaces at a break are dropped
        {"fishlampframe", 5, {"fishl", "ampfr", "ame"}},    // a word longer than a line is cut
        {"灯笼 lantern", 5, {"灯笼", "lante", "rn"}},
        {"不换行", 0, {"不换行"}},
        {"", 4, {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapLine(c.text, c.width, unit), c.lines) << c.text << " at " << c.width;
}

// The renderer measures and breaks exactly the characters the one decoder reads,
// and a line it does not break is the text byte for byte.
TEST(WrapLine, MeasuresTheCharactersTheDecoderReads) {
    for (const jxtest::Utf8Case& c : jxtest::Utf8Cases()) {
        std::u32string measured;
        auto advance = [&](char32_t ch) {
            measured += ch;
            return 1;
        };
        const std::vector<std::string> lines = WrapLine(c.bytes, 1000, advance);
        EXPECT_EQ(measured, c.chars) << c.what;
        EXPECT_EQ(lines, std::vector<std::string>{c.bytes}) << c.what;
    }
}

TEST(Letterbox, MapsWindowPointsToCanvasUnits) {
    struct Case {
        int outW, outH, winW, winH;  // output pixels, window points
        Vec2 point, canvas;
    };
    const Case cases[] = {
        {1280, 720, 1280, 720, {640, 360}, {0, 0}},
        {1280, 720, 1280, 720, {0, 0}, {-960, 540}},
        {1280, 720, 1280, 720, {1280, 720}, {960, -540}},
        // A square window: bars above and below, 1000 × 562.5 in the middle.
        {1000, 1000, 1000, 1000, {500, 500}, {0, 0}},
        {1000, 1000, 1000, 1000, {0, 218}, {-960, 540}},
        {1000, 1000, 1000, 1000, {1000, 781}, {960, -540}},
        // High DPI: 1280 × 720 points drawn at 2560 × 1440 pixels.
        {2560, 1440, 1280, 720, {320, 180}, {-480, 270}},
        // A wide window: bars left and right.
        {2000, 720, 2000, 720, {360, 360}, {-960, 0}},
    };
    for (const Case& c : cases) {
        Letterbox lb = Letterbox::Fit(c.outW, c.outH);
        Vec2 got = lb.WindowToCanvas(c.point, c.winW, c.winH);
        EXPECT_NEAR(got.x, c.canvas.x, 1.0f)
            << c.outW << "x" << c.outH << " at " << c.point.x << "," << c.point.y;
        EXPECT_NEAR(got.y, c.canvas.y, 1.0f)
            << c.outW << "x" << c.outH << " at " << c.point.x << "," << c.point.y;
    }
    // A point in a bar lies off the canvas, where nothing catches it.
    EXPECT_GT(Letterbox::Fit(1000, 1000).WindowToCanvas({500, 100}, 1000, 1000).y, 540);
    // Touches come normalised to the window.
    EXPECT_NEAR(Letterbox::Fit(1000, 1000).NormalisedToCanvas({0.5f, 0.5f}).x, 0, 0.01f);
}

// Records the app events a behaviour receives.
struct AppEvents : Behaviour {
    std::vector<std::string> seen;
    void OnAppPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
    void OnAppFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
};

SDL_Event WindowEvent(Uint8 which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    return e;
}

TEST_F(RenderTest, WindowEventsReachTheWorld) {
    windowed = true;
    PresenterOptions po;
    po.windowWidth = 1000;
    po.windowHeight = 1000;
    Open(po);
    ASSERT_FALSE(presenter->headless());
    SDL_SetWindowSize(presenter->window(), 1000, 1000);
    presenter->HandleEvent(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED));
    ASSERT_EQ(presenter->letterbox().outputWidth, 1000);
    ASSERT_EQ(presenter->letterbox().height, 563);
    auto* events = world->CreateObject("Listener")->Add<AppEvents>();

    // The left button at the bottom edge of the canvas, in a square window.
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 500;
    down.button.y = 781;
    presenter->HandleEvent(down);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_a;
    presenter->HandleEvent(key);
    world->input.BeginFrame();
    EXPECT_TRUE(world->input.PointerPressedThisFrame());
    EXPECT_NEAR(world->input.PointerPosition().x, 0, 1);
    EXPECT_NEAR(world->input.PointerPosition().y, -540, 1);
    EXPECT_TRUE(world->input.GetKey(Key::A));
    world->input.EndFrame();

    // Losing focus lets go of what was held; repeats of an event are not resent.
    presenter->HandleEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    presenter->HandleEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    world->input.BeginFrame();
    EXPECT_FALSE(world->input.GetKey(Key::A));
    EXPECT_FALSE(world->input.PointerHeld());
    world->input.EndFrame();
    presenter->HandleEvent(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    SDL_Event bg{};
    bg.type = SDL_APP_WILLENTERBACKGROUND;
    presenter->HandleEvent(bg);
    EXPECT_TRUE(presenter->paused());
    bg.type = SDL_APP_DIDENTERFOREGROUND;
    presenter->HandleEvent(bg);
    presenter->HandleEvent(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    presenter->HandleEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_EQ(events->seen, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    presenter->HandleEvent(quit);
    EXPECT_TRUE(world->quitRequested());
    EXPECT_FALSE(presenter->PumpEvents());
}

TEST(KeyFromSdl, MapsTheGamesKeys) {
    EXPECT_EQ(KeyFromSdl(SDLK_LEFT), Key::Left);
    EXPECT_EQ(KeyFromSdl(SDLK_d), Key::D);
    EXPECT_EQ(KeyFromSdl(SDLK_AC_BACK), Key::Escape);
    EXPECT_EQ(KeyFromSdl(SDLK_KP_ENTER), Key::Return);
    EXPECT_EQ(KeyFromSdl(SDLK_z), Key::None);
}

TEST_F(RenderTest, MissingPictureIsReportedOnceAndDrawsNothing) {
    Open();
    Background({0, 0, 0, 1});
    auto* img = UiObject("Img", 0, 0, 200, 200)->Add<Image>();
    img->picture.file = "art/nowhere.svg";
    world->log.SetEcho(false);
    Frames(3);
    EXPECT_EQ(world->log.Count("art/nowhere.svg"), 1);
    EXPECT_EQ(Read().At(960, 540).r, 0);
}

TEST_F(RenderTest, BrokenSvgIsReportedNotFatal) {
    Write(dir / "assets/art/broken.svg", "<svg this is not");
    Open();
    auto* img = UiObject("Img", 0, 0, 200, 200)->Add<Image>();
    img->picture.file = "art/broken.svg";
    world->log.SetEcho(false);
    Frames(2);
    EXPECT_TRUE(world->log.Contains("broken.svg"));
}

TEST_F(RenderTest, WhatAnOpaqueFullCanvasPictureCoversIsNeitherDrawnNorRasterised) {
    // A full-canvas story picture over a stack of others and a world sprite:
    // only the top picture is rasterised, and its pixels are all that shows.
    Write(dir / "assets/art/page.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='192' height='108'>"
          "<rect width='192' height='108' fill='#ff0000'/></svg>");
    Write(dir / "assets/art/holed.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='192' height='108'>"
          "<rect width='96' height='108' fill='#0000ff'/></svg>");
    Open();
    SceneObject* cam = world->CreateObject("Camera");
    cam->Add<Camera2D>()->backgroundColor = {0, 1, 0, 1};
    world->CreateObject("Sprite")->Add<SpriteRenderer>()->picture.file = "art/blue.svg";
    for (const char* name : {"Lower1", "Lower2"})
        UiObject(name, 0, 0, 1920, 1080)->Add<Image>()->picture.file = "art/holed.svg";
    Image* top = UiObject("Top", 0, 0, 1920, 1080)->Add<Image>();
    top->picture.file = "art/page.svg";
    Frames(1);
    EXPECT_EQ(presenter->painter().textures().rasterCount(), 1) << "only the covering picture is rasterised";
    Frame f = Read();
    EXPECT_EQ(f.At(100, 540).r, 255);
    EXPECT_EQ(f.At(100, 540).b, 0);

    // Half transparent, it covers nothing: the pictures below show through on the left.
    top->color.a = 0.5f;
    Frames(1);
    f = Read();
    EXPECT_GT(f.At(100, 540).b, 60) << "the picture below shows through";
    // The one below was started ahead a frame earlier: if it is not done, a
    // preview of it shows while its raster is still under way.
    EXPECT_EQ(presenter->painter().textures().rasterCount() + int(presenter->painter().textures().pending()),
              3);

    // A picture with transparent parts covers nothing either, even at full alpha.
    top->color.a = 1;
    top->picture.file = "art/holed.svg";
    Frames(1);
    f = Read();
    EXPECT_GT(f.At(1800, 540).g, 0) << "the world shows through the transparent half";
}

}  // namespace

TEST_F(RenderTest, AStillSceneIsNotDrawnAgainAndEveryVisibleChangeIs) {
    Open();
    SceneObject* cam = world->CreateObject("Camera");
    auto* camera = cam->Add<Camera2D>();
    camera->backgroundColor = {0, 0.3f, 0, 1};
    auto* sprite = world->CreateObject("Sprite")->Add<SpriteRenderer>();
    sprite->picture.file = "art/blue.svg";
    SceneObject* panel = UiObject("Panel", 0, 0, 1000, 600);
    auto* group = panel->Add<CanvasGroup>();
    Image* fill = UiObject("Fill", -300, 0, 200, 200, panel)->Add<Image>();
    fill->color = {1, 1, 0, 1};
    Image* picture = UiObject("Picture", 0, 0, 200, 200, panel)->Add<Image>();
    picture->picture.file = "art/red.svg";
    Text* label = UiObject("Label", 0, -200, 600, 100, panel)->Add<Text>();
    label->SetText("我来考考自己");

    Frames(5);
    EXPECT_EQ(presenter->framesDrawn(), 1);
    EXPECT_EQ(presenter->framesSkipped(), 4);
    const Frame still = Read();

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"a picture moves", [&] { picture->object().rect->anchoredPosition.x += 3; }},
        {"a picture hides", [&] { picture->object().SetActive(false); }},
        {"it shows again", [&] { picture->object().SetActive(true); }},
        {"a picture changes", [&] { picture->picture.file = "art/blue.svg"; }},
        {"a tint changes",
         [&] {
             picture->color = {0.5f, 1, 1, 1};
         }},
        {"a fill's alpha changes", [&] { fill->color.a = 0.5f; }},
        {"a group's alpha changes", [&] { group->alpha = 0.7f; }},
        {"a label's text changes", [&] { label->SetText("连答两道题"); }},
        {"a label's colour changes",
         [&] {
             label->SetColor({1, 0, 0, 1});
         }},
        {"a panel turns", [&] { panel->localRotation = 10; }},
        {"a sprite moves",
         [&] {
             sprite->object().SetWorldPosition({0.5f, 0, 0});
         }},
        {"a sprite flips", [&] { sprite->flipX = true; }},
        {"the camera moves",
         [&] {
             cam->SetWorldPosition({1, 0, 0});
         }},
        {"the background changes",
         [&] {
             camera->backgroundColor = {0, 0, 0.3f, 1};
         }},
        {"the target is lost", [&] { presenter->HandleEvent(SDL_Event{SDL_RENDER_TARGETS_RESET}); }},
    };
    for (const Change& c : changes) {
        int drawn = presenter->framesDrawn();
        c.apply();
        Frames(3);
        EXPECT_EQ(presenter->framesDrawn(), drawn + 1) << c.what << ": drawn once, then still again";
    }
    EXPECT_NE(Read().px, still.px);

    // A screenshot after skipped frames holds what a fresh drawing would.
    const Frame skipped = Read();
    presenter->HandleEvent(SDL_Event{SDL_RENDER_TARGETS_RESET});
    Frames(1);
    EXPECT_EQ(Read().px, skipped.px);
}

TEST_F(RenderTest, AnOpaquePictureAtFullAlphaIsCopiedUnblendedWithTheSamePixels) {
    Open();
    Background({0, 0, 1, 1});
    Image* red = UiObject("Red", -400, 0, 200, 200)->Add<Image>();
    red->picture.file = "art/red.svg";
    // Holed: its left half is blue, its right half transparent.
    Write(dir / "assets/art/holed.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
          "<rect width='50' height='100' fill='#00ff00'/></svg>");
    Image* holed = UiObject("Holed", 400, 0, 200, 200)->Add<Image>();
    holed->picture.file = "art/holed.svg";
    auto blendOf = [&](const char* file) {
        const std::string* path = presenter->painter().Resolve(file);
        const TextureCache::Entry* e = presenter->painter().textures().Get(*path, 200, 200);
        SDL_BlendMode mode = SDL_BLENDMODE_INVALID;
        SDL_GetTextureBlendMode(e->texture, &mode);
        return mode;
    };
    struct Case {
        const char* what;
        float alpha;
        SDL_BlendMode redMode;
        Rgba redPixel;
    };
    const Case cases[] = {
        {"opaque at full alpha", 1, SDL_BLENDMODE_NONE, {255, 0, 0, 255}},
        {"opaque at half alpha", 0.5f, SDL_BLENDMODE_BLEND, {128, 0, 127, 255}},
    };
    for (const Case& c : cases) {
        red->color.a = c.alpha;
        Frames(1);
        Frame f = Read();
        EXPECT_EQ(blendOf("art/red.svg"), c.redMode) << c.what;
        Rgba p = f.At(960 - 400, 540);
        EXPECT_NEAR(p.r, c.redPixel.r, 1) << c.what;
        EXPECT_EQ(p.g, c.redPixel.g) << c.what;
        EXPECT_NEAR(p.b, c.redPixel.b, 1) << c.what;
        // A picture with transparent parts stays blended at full alpha.
        EXPECT_EQ(blendOf("art/holed.svg"), SDL_BLENDMODE_BLEND);
        EXPECT_EQ(f.At(960 + 400 - 50, 540).g, 255);
        EXPECT_EQ(f.At(960 + 400 + 50, 540).b, 255) << "the background shows through the hole";
    }
}

TEST_F(RenderTest, AScenesFirstFrameStartsEveryRasterAheadOfWaitingForOne) {
    // A story page over the canvas, small pictures above it, sprites in a
    // world that the page hides: the page's raster is one of those made on
    // worker threads, not one the main thread makes while the others wait.
    Write(dir / "assets/art/page.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='192' height='108'>"
          "<rect width='192' height='108' fill='#ff0000'/></svg>");
    Open();
    Image* page = UiObject("Page", 0, 0, 1920, 1080)->Add<Image>();
    page->picture.file = "art/page.svg";
    UiObject("Button", 300, 0, 200, 200)->Add<Image>()->picture.file = "art/blue.svg";
    UiObject("Bar", -300, 0, 200, 200)->Add<Image>()->picture.file = "art/bar.svg";
    Frames(1);
    TextureCache& cache = presenter->painter().textures();
    EXPECT_EQ(cache.rasterCount(), 3);
    EXPECT_EQ(cache.rasterNotAheadCount(), 0);

    // Uncovered, the world's sprites too are rasterised ahead.
    page->object().SetActive(false);
    world->CreateObject("Camera")->Add<Camera2D>();
    world->CreateObject("Sprite")->Add<SpriteRenderer>()->picture.file = "art/red.svg";
    Frames(1);
    EXPECT_EQ(cache.rasterCount(), 4);
    EXPECT_EQ(cache.rasterNotAheadCount(), 0);
}

TEST_F(RenderTest, WhatACoverHidesIsRasterisedAheadDownToTheNextOpaquePage) {
    // The loading cover over a new scene: while it stays, the pictures under
    // it and the world's sprites start rasterising, so lifting it waits for
    // none. Under an opaque story page, what the page hides waits its turn.
    Write(dir / "assets/art/page.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='192' height='108'>"
          "<rect width='192' height='108' fill='#ff0000'/></svg>");
    Write(dir / "assets/art/cover.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='192' height='108'>"
          "<rect width='192' height='108' fill='#00ff00'/></svg>");
    Open();
    TextureCache& cache = presenter->painter().textures();
    world->CreateObject("Camera")->Add<Camera2D>();
    world->CreateObject("Sprite")->Add<SpriteRenderer>()->picture.file = "art/red.svg";
    UiObject("Button", 300, 0, 200, 200)->Add<Image>()->picture.file = "art/blue.svg";
    UiObject("Bar", -300, 0, 200, 200)->Add<Image>()->picture.file = "art/bar.svg";
    Image* cover = UiObject("Cover", 0, 0, 1920, 1080)->Add<Image>();
    cover->picture.file = "art/cover.svg";
    Frames(1);
    EXPECT_EQ(cache.rasterCount(), 1) << "only the cover is drawn";
    EXPECT_EQ(cache.pending(), 3u) << "the button, the bar and the sprite are under way";
    cover->object().SetActive(false);
    Frames(1);
    EXPECT_EQ(cache.pending(), 0u);
    EXPECT_EQ(cache.rasterNotAheadCount(), 0);

    // A page under the cover, pictures under the page: only the page is
    // started, and once its raster shows it opaque, nothing below it.
    cache.Clear();
    Image* page = UiObject("Page", 0, 0, 1920, 1080)->Add<Image>();
    page->picture.file = "art/page.svg";
    world->SetParent(&page->object(), nullptr, 4);  // above the button and the bar, under the cover
    cover->object().SetActive(true);
    for (int i = 0; i < 50 && !cache.KnownOpaque((dir / "assets/art/page.svg").string(), 1920, 1080); ++i) {
        Frames(1);
        SDL_Delay(10);
    }
    Frames(2);
    // Made ahead, the page may already be a texture (one a frame is taken in).
    EXPECT_EQ(cache.pending() + cache.size(), 2u) << "the cover and the page alone, nothing the page hides";
}

TEST_F(RenderTest, RastersMadeBehindACoverBecomeTexturesOneAFrameBeforeItLifts) {
    // A new scene's pictures rasterised on worker threads behind the loading
    // cover: the still frames under it take them in one at a time, so the
    // frame the cover lifts on makes none of them.
    Write(dir / "assets/art/cover.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='192' height='108'>"
          "<rect width='192' height='108' fill='#00ff00'/></svg>");
    Open();
    TextureCache& cache = presenter->painter().textures();
    const char* lower[] = {"art/red.svg", "art/blue.svg", "art/bar.svg"};
    for (int i = 0; i < 3; ++i)
        UiObject(lower[i], -600 + 600 * i, 0, 200, 200)->Add<Image>()->picture.file = lower[i];
    Image* cover = UiObject("Cover", 0, 0, 1920, 1080)->Add<Image>();
    cover->picture.file = "art/cover.svg";
    Frames(1);
    ASSERT_EQ(cache.pending(), 3u);
    for (int i = 0; i < 100 && cache.pending() > 0; ++i) {
        SDL_Delay(5);
        const size_t before = cache.pending();
        Frames(1);
        EXPECT_GE(cache.pending() + 1, before) << "at most one taken a frame";
    }
    EXPECT_EQ(cache.pending(), 0u);
    EXPECT_EQ(cache.size(), 4u);
    EXPECT_EQ(presenter->framesDrawn(), 1) << "taking them in draws nothing";
    const int rasters = cache.rasterCount();
    cover->object().SetActive(false);
    Frames(1);
    EXPECT_EQ(cache.rasterCount(), rasters) << "the lifting frame makes no texture";
    EXPECT_EQ(cache.rasterNotAheadCount(), 0);
    EXPECT_EQ(Read().At(960 - 600, 540).r, 255);
}

TEST_F(RenderTest, OneRasterDrawnScaledAndPixelForPixelInAFrameIsFilteredWhereScaled) {
    // Stripes one pixel wide: the raster for 98 and for 100 units is the same
    // 100-pixel one. Drawn at 100 it is copied pixel for pixel (black and
    // white only); drawn at 98 it is shrunk and filtered, the stripes drifting
    // across pixels into greys. The shrunk copy comes first, so a sampling set
    // per copy would leave the last one's (nearest) for both on a renderer
    // that batches its draws, as a window's does.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    std::string stripes =
        "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
        "<rect width='100' height='100' fill='#fff'/>";
    for (int x = 0; x < 100; x += 2)
        stripes += "<rect x='" + std::to_string(x) + "' width='1' height='100'/>";
    Write(dir / "assets/art/stripes.svg", stripes + "</svg>");
    Open();
    Background({1, 1, 1, 1});
    UiObject("Shrunk", -300, 0, 98, 98)->Add<Image>()->picture.file = "art/stripes.svg";
    UiObject("Exact", 300, 0, 100, 100)->Add<Image>()->picture.file = "art/stripes.svg";
    Frames(1);
    EXPECT_EQ(presenter->painter().textures().size(), 1u) << "one raster for both";
    const Frame f = Read();
    auto greys = [&](int left, int width) {
        int n = 0;
        for (int x = left; x < left + width; ++x)
            if (const int r = f.At(x, 540).r; r > 40 && r < 215) ++n;
        return n;
    };
    EXPECT_GT(greys(960 - 300 - 49, 98), 20) << "the shrunk copy is filtered";
    EXPECT_EQ(greys(960 + 300 - 50, 100), 0) << "the pixel-for-pixel copy is exact";
    SDL_ResetHint(SDL_HINT_RENDER_BATCHING);
}

TEST_F(RenderTest, APictureDrawnAtItsOwnSizeIsRasterisedAtItAndCopiedPixelForPixel) {
    // Stripes one pixel wide, 150 pixels across: not one of the raster steps
    // (144, 152), so only a raster of its own size copies them exactly. A
    // picture placed a float's hair off its size is drawn at its size too; one
    // drawn a pixel smaller is made at the next step and shrunk (greys); one
    // placed a hair off a whole pixel is placed on it. The last case reaches
    // past the target's left edge, as scenery does.
    std::string stripes =
        "<svg xmlns='http://www.w3.org/2000/svg' width='150' height='40'>"
        "<rect width='150' height='40' fill='#fff'/>";
    for (int x = 0; x < 150; x += 2) stripes += "<rect x='" + std::to_string(x) + "' width='1' height='40'/>";
    Write(dir / "assets/art/stripes.svg", stripes + "</svg>");
    struct Case {
        const char* what;
        float cx, cy, w, h;
        int raster;
        bool exact;
    };
    const Case cases[] = {
        {"at its own size", -600, 300, 150, 40, 150, true},
        {"a float's hair larger", -300, 300, 150.00002f, 40.000004f, 150, true},
        {"a float's hair smaller", 0, 300, 149.99998f, 39.999996f, 150, true},
        {"a float's hair off a whole pixel", 300.0001f, -300, 150, 40, 150, true},
        {"a pixel smaller", 300, 300, 149, 149.0f * 40 / 150, 152, false},
        {"at its own size, past the left edge", -960, 0, 150, 40, 150, true},
    };
    Open();
    Background({1, 1, 1, 1});
    for (const Case& c : cases)
        UiObject(c.what, c.cx, c.cy, c.w, c.h)->Add<Image>()->picture.file = "art/stripes.svg";
    Frames(1);
    const Frame f = Read();
    const auto drawn = presenter->painter().DescribeLastFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float left = 960 + c.cx - c.w / 2;
        auto item = std::find_if(drawn.begin(), drawn.end(), [&](const Painter::DrawnItem& d) {
            return d.kind == Painter::DrawnItem::Kind::Picture && std::abs(d.dst[0] - left) < 0.5f;
        });
        ASSERT_NE(item, drawn.end());
        EXPECT_EQ(item->texW, c.raster);
        EXPECT_EQ(item->dst[2] == float(item->src[2]), c.exact) << item->dst[2] << " for " << item->src[2];
        if (c.exact) {
            EXPECT_EQ(item->dst[0], std::round(item->dst[0])) << "on a whole pixel";
        }
        int greys = 0;
        for (int x = std::max(0, int(std::ceil(left))); x < int(left + c.w); ++x)
            if (const int r = f.At(x, int(540 - c.cy)).r; r > 40 && r < 215) ++greys;
        if (c.exact)
            EXPECT_EQ(greys, 0) << "copied pixel for pixel";
        else
            EXPECT_GT(greys, 20) << "shrunk and filtered";
    }
}

TEST_F(RenderTest, AHiddenPictureMarkedToBePreparedIsMadeAheadSoShowingItWaitsForNothing) {
    // A full-screen picture a tap shows at once (the prologue's start picture):
    // marked, it is rasterised while still hidden and the frame that shows it
    // takes it ready; unmarked, that frame makes it.
    Write(dir / "assets/art/slow.svg", SlowSvg(1920, 1080, 60));
    Open();
    TextureCache& cache = presenter->painter().textures();
    Image* picture = UiObject("Picture", 0, 0, 1920, 1080)->Add<Image>();
    picture->picture.file = "art/slow.svg";
    for (bool marked : {false, true}) {
        cache.Clear();
        picture->object().SetActive(false);
        picture->prepareHidden = marked;
        Frames(1);
        EXPECT_EQ(cache.pending(), marked ? 1u : 0u) << marked;
        cache.WaitForPending();
        const int made = cache.rasterCount();
        picture->object().SetActive(true);
        Frames(1);
        EXPECT_EQ(cache.rasterCount() - made, marked ? 0 : 1) << marked << ": made by the showing frame";
        EXPECT_EQ(cache.size(), 1u) << marked;
    }
}

TEST_F(RenderTest, APictureAtANewNearbySizeIsDrawnFromTheRasterItHasUntilTheExactOneIsDone) {
    // A picture growing in (a customer arriving at the fair) asks for a new
    // raster size every few frames: the frame draws the raster it has at a
    // nearby size, scaled, while the exact one is made on a worker thread;
    // the frame after that is done draws it crisp. A size far from any it
    // has is waited for, so it never shows blurred. A worker that happens to
    // finish the exact raster before the frame draws it (a small one, on a
    // busy machine) leaves nothing to stand in for: it is drawn crisp at once.
    Write(dir / "assets/art/slow.svg", SlowSvg(100, 100, 150));
    Open();
    Background({1, 1, 1, 1});
    TextureCache& cache = presenter->painter().textures();
    Image* bar = UiObject("Bar", 0, 0, 400, 400)->Add<Image>();
    bar->picture.file = "art/slow.svg";
    auto drawnWidth = [&] {
        for (const auto& d : presenter->painter().DescribeLastFrame())
            if (d.file.ends_with("slow.svg")) return d.texW;
        return 0;
    };
    struct Case {
        float size;     // canvas units, drawn after 400
        bool standsIn;  // drawn from the 400 raster meanwhile
    };
    const Case cases[] = {{440, true}, {760, true}, {240, true}, {1000, false}, {150, false}};
    int stoodIn = 0;
    for (const Case& c : cases) {
        cache.Clear();
        bar->object().rect->sizeDelta = {400, 400};
        Frames(1);
        ASSERT_EQ(drawnWidth(), 400);
        const int standIns = cache.standInCount();
        bar->object().rect->sizeDelta = {c.size, c.size};
        Frames(1);
        const bool standsIn = cache.standInCount() - standIns == 1;
        if (!c.standsIn) {
            EXPECT_FALSE(standsIn) << c.size << " is too far to stand in for";
        }
        stoodIn += standsIn ? 1 : 0;
        const int first = drawnWidth();
        cache.WaitForPending();
        const int drawn = presenter->framesDrawn();
        Frames(2);
        const int exact = drawnWidth();
        EXPECT_NEAR(exact, c.size, c.size / 16 + 1) << c.size;
        EXPECT_EQ(first, standsIn ? 400 : exact) << c.size;
        EXPECT_EQ(presenter->framesDrawn(), drawn + (standsIn ? 1 : 0)) << c.size << ": drawn crisp once";
    }
    EXPECT_GT(stoodIn, 0) << "no nearby size was drawn from the raster it had";
    EXPECT_EQ(cache.rasterNotAheadCount(), 0);
}

TEST_F(RenderTest, ALargePictureMadeAheadButNotDoneWhenItShowsIsPreviewedNotWaitedFor) {
    // A loading panel's picture starts rasterising the frame the panel is
    // shown, still above the canvas; the frame it slides into view on draws
    // a quarter-size preview if the whole raster is not done, and the whole
    // one once it is. A scene's first frame, or a small picture, waits.
    Write(dir / "assets/art/slow.svg", SlowSvg(1920, 1080, 120));
    Open();
    TextureCache& cache = presenter->painter().textures();
    Image* panel = UiObject("Panel", 0, 1200, 1920, 1080)->Add<Image>();
    panel->picture.file = "art/slow.svg";
    auto drawnWidth = [&] {
        for (const auto& d : presenter->painter().DescribeLastFrame())
            if (d.file.ends_with("slow.svg")) return d.texW;
        return 0;
    };
    struct Case {
        const char* what;
        float width;       // canvas units
        bool shownBefore;  // active (above the canvas) a frame before it slides in
        bool previewed;
    };
    const Case cases[] = {
        {"made ahead, large", 1920, true, true},
        {"a first frame", 1920, false, false},
        {"made ahead, small", 400, true, false},
    };
    for (const Case& c : cases) {
        cache.Clear();
        const int previews = cache.previewCount();
        panel->object().rect->sizeDelta = {c.width, c.width * 1080 / 1920};
        panel->object().rect->anchoredPosition = {0, 1200};
        panel->object().SetActive(c.shownBefore);
        Frames(1);
        panel->object().SetActive(true);
        panel->object().rect->anchoredPosition = {0, 0};
        Frames(1);
        EXPECT_EQ(cache.previewCount() - previews, c.previewed ? 1 : 0) << c.what;
        const int first = drawnWidth();
        cache.WaitForPending();
        Frames(1);
        const int exact = drawnWidth();
        EXPECT_NEAR(exact, c.width, c.width / 16 + 1) << c.what << ": the whole raster once it is done";
        EXPECT_EQ(first, c.previewed ? TextureCache::QuantiseRasterSize(float(exact) / 4) : exact) << c.what;
        panel->object().SetActive(false);
        Frames(1);
    }
    EXPECT_EQ(cache.rasterNotAheadCount(), 0);
}

TEST_F(RenderTest, AScreenshotTakenWhileAPictureIsDrawnFromANearbySizeShowsTheExactRaster) {
    // The bar, made slow to rasterise by faint discs over it, so its new
    // size is still under way when the screenshot is asked for.
    std::string bar = kBarSvg;
    bar.erase(bar.rfind("</svg>"));
    for (int i = 0; i < 60; ++i)
        bar += "<circle cx='" + std::to_string(i * 37 % 100) + "' cy='" + std::to_string(i * 53 % 100) +
               "' r='30' fill='#ffffff' opacity='0.01'/>";
    Write(dir / "assets/art/slowbar.svg", bar + "</svg>");
    Open();
    Background({1, 1, 1, 1});
    Image* picture = UiObject("Bar", 0, 0, 400, 400)->Add<Image>();
    picture->picture.file = "art/slowbar.svg";
    Frames(1);
    // 400 → 760: the 2 px bar at 7.6× is 15 px wide, with a hard edge only
    // from its own raster; the 400 px one stretched blurs each edge.
    picture->object().rect->sizeDelta = {760, 760};
    Frames(1);
    ASSERT_GT(presenter->painter().textures().standInsThisFrame(), 0);
    const fs::path png = dir / "shot.png";
    ASSERT_TRUE(presenter->SaveScreenshot(png.string()));
    SDL_Surface* s = IMG_Load(png.string().c_str());
    ASSERT_NE(s, nullptr);
    Frame f = FromSurface(s);
    SDL_FreeSurface(s);
    int grey = 0, black = 0;
    for (int x = 960 - 380; x < 960 + 380; ++x) {
        const int v = f.At(x, 540).r;
        black += v < 32;
        grey += v >= 32 && v < 224;
    }
    EXPECT_NEAR(black, 15, 2);
    EXPECT_LE(grey, 4) << "the screenshot shows the stretched stand-in";
}

TEST_F(RenderTest, PagesUnderAnOpaquePageAreNotDrawnAndAFadingGroupShowsAsOneLayer) {
    // A story book: three opaque pages stacked on the same rectangle, raised
    // off the bottom of the canvas so none of them fills it, in a panel that
    // fades as a whole over a grey room. Colours: top red, middle green,
    // bottom blue.
    const char* colours[] = {"#0000ff", "#00ff00", "#ff0000"};
    const char* names[] = {"bottom", "middle", "top"};
    for (int i = 0; i < 3; ++i)
        Write(dir / "assets/art" / (std::string(names[i]) + ".svg"),
              std::string("<svg xmlns='http://www.w3.org/2000/svg' width='192' height='92'><rect width='192' "
                          "height='92' fill='") +
                  colours[i] + "'/></svg>");
    Open();
    Background({0.5f, 0.5f, 0.5f, 1});
    SceneObject* book = UiObject("Book", 0, 80, 1920, 920);
    CanvasGroup* bookFade = book->Add<CanvasGroup>();
    CanvasGroup* pageFade[3] = {};
    for (int i = 0; i < 3; ++i) {
        SceneObject* page = UiObject(names[i], 0, 0, 1920, 920, book);
        page->Add<Image>()->picture.file = std::string("art/") + names[i] + ".svg";
        pageFade[i] = page->Add<CanvasGroup>();
    }
    TextureCache& cache = presenter->painter().textures();
    Frames(1);
    EXPECT_EQ(cache.rasterCount(), 1) << "only the top page is drawn";
    EXPECT_EQ(cache.pending(), 1u) << "the middle page is made ahead; the bottom one waits its turn";
    Frame f = Read();
    EXPECT_EQ(f.At(960, 300).r, 255);
    EXPECT_EQ(f.At(960, 300).g, 0);
    EXPECT_EQ(f.At(960, 1060).r, 128) << "the room shows below the pages";

    // The top page fades: the middle one shows through it, made ahead, and
    // the bottom page is the one made ahead now.
    pageFade[2]->alpha = 0.5f;
    Frames(1);
    EXPECT_EQ(cache.rasterNotAheadCount(), 0);
    f = Read();
    EXPECT_NEAR(f.At(960, 300).r, 128, 2);
    EXPECT_NEAR(f.At(960, 300).g, 128, 2);
    EXPECT_EQ(f.At(960, 300).b, 0) << "the bottom page stays hidden under the middle one";

    // The whole book fades at once: it shows as one layer, its top page over
    // the room, not every page blended through the others.
    pageFade[2]->alpha = 1;
    bookFade->alpha = 0.5f;
    Frames(1);
    f = Read();
    EXPECT_NEAR(f.At(960, 300).r, 191, 2);
    EXPECT_NEAR(f.At(960, 300).g, 64, 2);
    EXPECT_NEAR(f.At(960, 300).b, 64, 2);

    // Under a loading cover the book is made ahead the same way: the top page
    // and the next, not the one under both.
    bookFade->alpha = 1;
    const int made = cache.rasterCount();  // the bottom page's among them once it is done
    cache.Clear();
    UiObject("Cover", 0, 0, 1920, 1080)->Add<Image>()->color = {0, 0, 0, 1};
    Frames(1);
    EXPECT_EQ(cache.rasterCount(), made) << "nothing new drawn";
    EXPECT_EQ(cache.pending(), 2u) << "the top and middle pages under way, the bottom one waiting";
}

TEST_F(RenderTest, RastersAskedAheadBeyondTheWorkersAreAllMadeOrDroppedUnmade) {
    // More rasters asked for ahead than there are workers: each one taken is
    // the right size, made ahead (by a worker, or by the caller when it was
    // still queued), and those never taken are dropped with the cache (the
    // game under the sanitizers and valgrind checks that none of their pixels leak).
    Open();
    TextureCache& cache = presenter->painter().textures();
    const std::string red = (dir / "assets/art/red.svg").string();
    const int kAsked = 4 * TextureCache::WorkerCount() + 4;
    for (int i = 0; i < kAsked; ++i) cache.Prefetch(red, float(200 + 40 * i), float(200 + 40 * i));
    EXPECT_EQ(cache.pending(), size_t(kAsked));
    for (int i = kAsked; i-- > kAsked / 2;) {
        const TextureCache::Entry* e = cache.Get(red, float(200 + 40 * i), float(200 + 40 * i));
        ASSERT_TRUE(e);
        EXPECT_GE(e->width, 200 + 40 * i);
        EXPECT_LE(e->width, (200 + 40 * i) * 17 / 16 + 1);
    }
    EXPECT_EQ(cache.rasterNotAheadCount(), 0);
    EXPECT_EQ(cache.pending(), size_t(kAsked / 2));
    cache.Clear();
    EXPECT_EQ(cache.pending(), 0u);
    for (int i = 0; i < kAsked; ++i) cache.Prefetch(red, float(300 + 40 * i), float(300 + 40 * i));
    // The world, and the cache with it, goes with these still queued.
}

TEST_F(RenderTest, TheWindowIsHiddenAsSoonAsTheWorldStartsClosing) {
    windowed = true;
    Open();
    ASSERT_FALSE(presenter->headless());
    SDL_ShowWindow(presenter->window());
    ASSERT_FALSE(SDL_GetWindowFlags(presenter->window()) & SDL_WINDOW_HIDDEN);
    presenter->Closing();
    EXPECT_TRUE(SDL_GetWindowFlags(presenter->window()) & SDL_WINDOW_HIDDEN)
        << "not left showing while the sound closes";
}

TEST_F(RenderTest, OnceTheWorldIsClosingNoQueuedRasterStartsOnAWorkerYetEveryPictureIsStillDrawn) {
    // The World closing tells the workers to stop: each finishes the raster it
    // is on and starts no other, so the teardown that follows waits for those
    // alone. A picture drawn after that is made on the caller's thread, and
    // nothing made then is kept for later runs.
    Write(dir / "assets/art/slow.svg", SlowSvg(400, 400, 120));
    Open();
    TextureCache& cache = presenter->painter().textures();
    cache.KeepRastersIn(dir / "rasters");
    const std::string slow = (dir / "assets/art/slow.svg").string();
    const int workers = TextureCache::WorkerCount();
    const int kAsked = 3 * workers + 3;
    auto width = [](int i) { return float(300 + 40 * i); };
    for (int i = 0; i < kAsked; ++i) cache.Prefetch(slow, width(i), width(i));
    presenter->Closing();
    // How many workers had started by then depends on the machine; from now
    // on none may start one.
    const int startedBeforeClosing = cache.workerStarts();
    EXPECT_LE(startedBeforeClosing, kAsked);
    // While this thread makes three of the queued ones, workers that went on
    // would start about three more each.
    for (int i = kAsked; i-- > kAsked - 3;) ASSERT_TRUE(cache.Get(slow, width(i), width(i)));
    EXPECT_EQ(cache.workerStarts(), startedBeforeClosing) << "no raster starts on a worker after closing";
    int madeAhead = 0;
    for (int i = 0; i < kAsked - 3; ++i) madeAhead += cache.KnownOpaque(slow, width(i), width(i)).has_value();
    EXPECT_LE(madeAhead, startedBeforeClosing) << "only those under way when it closed are made ahead";

    // Every picture still drawn at its size: those asked for ahead, and one that was not.
    for (int i = 0; i <= kAsked; ++i) {
        const float w = i < kAsked ? width(i) : 1200;
        const TextureCache::Entry* e = cache.Get(slow, w, w);
        ASSERT_TRUE(e) << w;
        EXPECT_GE(e->width, int(w));
        EXPECT_LE(e->width, int(w) * 17 / 16 + 1);
    }
    EXPECT_EQ(cache.workerStarts(), startedBeforeClosing);
    EXPECT_EQ(cache.rasterNotAheadCount(), 1);
    // Nothing made on this thread after closing is kept: only a raster a
    // worker had finished before it could have been.
    std::error_code ec;
    int kept = 0;
    if (fs::exists(dir / "rasters", ec))
        for (const auto& f : fs::directory_iterator(dir / "rasters", ec)) kept += f.is_regular_file();
    EXPECT_LE(kept, startedBeforeClosing) << "nothing made after closing is kept";
    // The World goes with rasters still under way and none queued for a worker.
}

TEST_F(RenderTest, ARasterKeptFromAnEarlierRunIsReadBackInsteadOfMade) {
    Open();
    TextureCache& cache = presenter->painter().textures();
    cache.KeepRastersIn(dir / "rasters");
    const std::string blue = (dir / "assets/art/blue.svg").string();
    // Made ahead (by a worker, or by this thread if none had started it),
    // the raster is kept, by a worker.
    cache.Prefetch(blue, 100, 100);
    ASSERT_TRUE(cache.Get(blue, 100, 100));
    RasterStore store(dir / "rasters");
    for (int i = 0; i < 500 && !fs::exists(store.FileFor(blue, 100)); ++i) SDL_Delay(10);
    EXPECT_TRUE(fs::exists(store.FileFor(blue, 100)));

    // What is kept is what a later run draws: a red raster kept under the
    // blue picture's name shows red.
    SDL_Surface* red = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(red, nullptr, 0xffff0000u);
    store.Save(blue, 100, red);
    SDL_FreeSurface(red);
    cache.Clear();
    UiObject("Swatch", 0, 0, 100, 100)->Add<Image>()->picture.file = "art/blue.svg";
    Frames(1);
    const Frame f = Read();
    EXPECT_EQ(f.At(960, 540).r, 255);
    EXPECT_EQ(f.At(960, 540).b, 0);
}

TEST(TextureCacheWorkers, AreOneFewerThanTheCoresTheProcessMayRunOnAndAtLeastOne) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    const int cores = CPU_COUNT(&all);
    struct Case {
        int cores, workers;
    } cases[] = {{1, 1}, {2, 1}, {3, 2}, {5, 4}, {8, 4}};
    for (const Case& c : cases) {
        if (c.cores > cores) continue;
        cpu_set_t some;
        CPU_ZERO(&some);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < c.cores; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &some);
                ++taken;
            }
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        EXPECT_EQ(TextureCache::WorkerCount(), c.workers) << c.cores << " cores";
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

TEST_F(RenderTest, PicturesNotDrawnThisFrameGoOnceTheTexturesExceedTheirBudget) {
    // Story pages shown one after another: the cache keeps what the frame
    // draws and, past its budget, lets go of the pages seen before.
    constexpr int kPages = 8;
    for (int i = 0; i < kPages; ++i)
        Write(
            dir / ("assets/art/page" + std::to_string(i) + ".svg"),
            "<svg xmlns='http://www.w3.org/2000/svg' width='192' height='108'><rect width='192' height='108' "
            "fill='#" +
                std::string(i % 2 ? "ff0000" : "0000ff") + "'/></svg>");
    Open();
    TextureCache& cache = presenter->painter().textures();
    Image* page = UiObject("Page", 0, 0, 1920, 1080)->Add<Image>();
    const size_t pageBytes = size_t(1920) * 1080 * 4;
    for (int i = 0; i < kPages; ++i) {
        page->picture.file = "art/page" + std::to_string(i) + ".svg";
        Frames(1);
        EXPECT_LE(cache.bytes(), std::max(TextureCache::kBudgetBytes, pageBytes)) << "page " << i;
    }
    EXPECT_EQ(cache.rasterCount(), kPages);
    // The page on show stays, however far over budget it is on its own.
    page->picture.file = "art/page0.svg";
    Frames(1);
    EXPECT_EQ(Read().At(960, 540).b, 255);
}

TEST_F(RenderTest, AWindowThatLostItsPixelsIsDrawnAgainThoughNothingChanged) {
    windowed = true;
    Open();
    Background({0.2f, 0.4f, 0.6f, 1});
    Frames(3);
    ASSERT_EQ(presenter->framesDrawn(), 1);
    for (Uint8 event : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_SIZE_CHANGED}) {
        int drawn = presenter->framesDrawn();
        presenter->HandleEvent(WindowEvent(event));
        Frames(3);
        EXPECT_EQ(presenter->framesDrawn(), drawn + 1) << "window event " << int(event);
    }
}
