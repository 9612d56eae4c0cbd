// Shared fixture of the platform-core tests (core_*_test.cpp): a headless World
// over a temporary data folder, with the test data folder as its assets plus a
// scratch asset folder where a test can write scene files, and a `Probe`
// behaviour that writes every event it gets into one list of "who:what" lines,
// so a test can compare the exact order of events against the frame order.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace coretest {

// Every recorded event of the running test, in order.
inline std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}
inline void Record(const std::string& e) {
    Events().push_back(e);
}

// Records each event as "Object:event" ("Object.label:event" when it has a label).
class Probe : public eng::Behaviour {
  public:
    std::string label;
    static void DescribeFields(eng::Fields<Probe>& f) { f.Field("label", &Probe::label); }

    std::string Id() const { return label.empty() ? object().name : object().name + "." + label; }
    void Rec(const char* what) const { Record(Id() + ":" + what); }

    void OnCreate() override { Rec("create"); }
    void OnEnable() override { Rec("enable"); }
    void OnDisable() override { Rec("disable"); }
    void OnStart() override { Rec("start"); }
    void OnTick() override { Rec("tick"); }
    void OnPhysicsTick() override { Rec("physics"); }
    void OnDestroyed() override { Rec("destroyed"); }
};

class CoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> serial{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info->name();  // parameterised names contain '/'
        for (char& c : name)
            if (c == '/') c = '_';
        root_ = std::filesystem::temp_directory_path() /
                ("jx-core-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + "-" + name);
        std::filesystem::create_directories(root_ / "assets" / "scenes");
        Events().clear();
        eng::WorldOptions options{root_ / "data", 1, true, {root_ / "assets", JX_TEST_DATA}};
        world = std::make_unique<eng::World>(options);
        world->log.SetEcho(false);
        world->registry.Register<Probe>("Probe");
    }

    void TearDown() override {
        world.reset();
        Events().clear();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // Writes assets/scenes/NAME.json in the scratch asset folder.
    void WriteScene(const std::string& name, const std::string& json) {
        std::ofstream(root_ / "assets" / "scenes" / (name + ".json"), std::ios::binary) << json;
    }
    // Writes the scene and switches to it now (between frames).
    bool Load(const std::string& name, const std::string& json) {
        WriteScene(name, json);
        return world->LoadScene(name);
    }
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) world->Frame(eng::Time::kHeadlessFrame);
    }
    // The recorded events that contain `fragment`, in order.
    static std::vector<std::string> Matching(const std::string& fragment) {
        std::vector<std::string> out;
        for (const auto& e : Events())
            if (e.find(fragment) != std::string::npos) out.push_back(e);
        return out;
    }
    static int CountOf(const std::string& event) {
        int n = 0;
        for (const auto& e : Events()) n += e == event;
        return n;
    }
    // Index of the first recorded `event`, -1 when it never happened.
    static int IndexOf(const std::string& event) {
        const auto& ev = Events();
        for (size_t i = 0; i < ev.size(); ++i)
            if (ev[i] == event) return int(i);
        return -1;
    }
    std::string LogText() const {
        std::string out;
        for (const auto& e : world->log.Entries())
            out += std::string(eng::LevelName(e.level)) + ": " + e.text + "\n";
        return out;
    }
    const std::filesystem::path& root() const { return root_; }

    std::unique_ptr<eng::World> world;

  private:
    std::filesystem::path root_;
};

}  // namespace coretest
