// The server's edits while the map drops its empty slots a share per edit:
// at every step the map, and the texts of g that mirror it, hold what the
// same live elements loaded afresh hold, and endless removing and adding
// keeps the lists bounded.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "game/world/map_access.h"
#include "globals/globals.h"
#include "tests/world/world_fixture.h"

class map_sweep : public world_test {};

namespace {

// Per edited kind: its line prefix, the game's edits, the texts of g that
// mirror it and the lookup.
using spawn_fn = void (*)(double, double, double, double, double, double, const std::string&);
using update_fn = void (*)(double, double, double, double, double, double, const std::string&,
                           double, double, double, double, double, double, const std::string&);
struct kind_case {
  const char* kind;
  spawn_fn spawn;
  spawn_fn remove;
  update_fn update;
  slot_texts globals_t::*mirror;
  std::string_view (world_map::*at)(double, double, double) const;
};
const kind_case kinds[] = {
    {"platform", spawn_platform, remove_platform, update_platform, &globals_t::map, &world_map::tile_at},
    {"zone", spawn_zone, remove_zone, update_zone, &globals_t::mapzones, &world_map::zone_at},
};

// The map as the edits should leave it: every element ever added, in the
// order added, with its text after the box.
struct element {
  area_box box;
  std::string text;
  bool alive = true;
};

std::string number(double v) { return std::to_string(static_cast<long long>(v)); }

std::string line_of(const element& e) {
  const area_box& b = e.box;
  return number(b.minx) + ":" + number(b.maxx) + ":" + number(b.miny) + ":" + number(b.maxy) + ":" +
         number(b.minz) + ":" + number(b.maxz) + ":" + e.text;
}

// The newest live element with these bounds and this text; -1.
std::int64_t newest(const std::vector<element>& model, const area_box& box, const std::string& text) {
  for (std::size_t i = model.size(); i-- > 0;)
    if (model[i].alive && model[i].box == box && model[i].text == text) return static_cast<std::int64_t>(i);
  return -1;
}

}  // namespace

TEST_F(map_sweep, EditsDuringASweepLeaveTheMapOfAFreshLoad) {
  // Per run: how often each edit comes (out of the weights' sum) and
  // where in the list the elements it names lie: 0 anywhere, 1 among the
  // oldest (which the sweep has moved already), 2 among the newest (which
  // it has yet to reach). A "miss" names no element and changes nothing.
  // Platforms and zones take the same path; zones once, all mixed.
  struct run_case {
    const char* what;
    int remove, add, update, miss;
    int where;
    const kind_case& k;
  };
  const run_case runs[] = {
      {"removals of what the sweep has moved", 1, 0, 0, 0, 1, kinds[0]},
      {"removals of what it has yet to reach", 1, 0, 0, 0, 2, kinds[0]},
      {"additions, copies of elements among them", 0, 1, 0, 0, 0, kinds[0]},
      {"updates, renaming and moving", 0, 0, 1, 0, 0, kinds[0]},
      {"edits that name nothing among others", 1, 1, 1, 3, 0, kinds[0]},
      {"all of them mixed", 2, 2, 2, 1, 0, kinds[0]},
      {"all of them mixed", 2, 2, 2, 1, 0, kinds[1]},
  };
  const std::string names[] = {"wood", "stone", "grass", "sand"};
  for (const run_case& r : runs) {
    const kind_case& k = r.k;
    SCOPED_TRACE(std::string(k.kind) + ": " + r.what);
    std::mt19937 rng(11);
    // Few places and few names: many copies of one element, spread over
    // the whole list, so an edit names the newest of several.
    auto some_box = [&] {
      const double x = static_cast<double>(rng() % 40) * 2, y = static_cast<double>(rng() % 5) * 2;
      return area_box{x, x + rng() % 4, y, y + rng() % 4, 0, 0};
    };
    // The older half, which goes first, by names of their own.
    std::vector<element> model;
    std::string text;
    for (int i = 0; i < 8000; ++i) {
      model.push_back({some_box(), i <= 4000 ? "old " + std::to_string(i) : names[rng() % 4]});
      text += std::string(k.kind) + ":" + line_of(model.back()) + "\n";
    }
    load_map(text);
    const world_map& m = current_map();
    slot_texts& mirror = g.*k.mirror;
    auto remove = [&](std::size_t i) {
      const element& e = model[i];
      k.remove(e.box.minx, e.box.maxx, e.box.miny, e.box.maxy, e.box.minz, e.box.maxz, e.text);
      model[static_cast<std::size_t>(newest(model, e.box, e.text))].alive = false;
    };
    // Half and one more of the oldest removed: the sweep begins.
    for (std::size_t i = 0; i <= 4000; ++i) {
      const element& e = model[i];
      k.remove(e.box.minx, e.box.maxx, e.box.miny, e.box.maxy, e.box.minz, e.box.maxz, e.text);
      model[i].alive = false;
    }
    ASSERT_TRUE(m.sweep(k.kind).active);

    auto some_live = [&](int where) {
      std::vector<std::size_t> live;
      for (std::size_t i = 0; i < model.size(); ++i)
        if (model[i].alive) live.push_back(i);
      const std::size_t n = live.size();
      const std::size_t from = where == 2 ? n - n / 8 : 0, to = where == 1 ? n / 8 : n;
      return live[from + rng() % (to - from)];
    };
    const int weights = r.remove + r.add + r.update + r.miss;
    int after_sweep = 0;
    for (int step = 0; step < 200 && after_sweep < 3; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      const slot_sweep before = m.sweep(k.kind);
      const std::size_t slots_before = m.slot_count(k.kind);
      int pick = static_cast<int>(rng() % weights);
      bool changes = true;
      if ((pick -= r.remove) < 0) {
        remove(some_live(r.where));
      } else if ((pick -= r.add) < 0) {
        // Now and then a copy of a live element: the newest of its name.
        const element e = rng() % 2 ? element{some_box(), names[rng() % 4]} : model[some_live(0)];
        k.spawn(e.box.minx, e.box.maxx, e.box.miny, e.box.maxy, e.box.minz, e.box.maxz, e.text);
        model.push_back({e.box, e.text});
      } else if ((pick -= r.update) < 0) {
        const std::size_t i = some_live(r.where);
        const element e = model[i];
        const element to{rng() % 2 ? e.box : some_box(), names[rng() % 4]};
        k.update(e.box.minx, e.box.maxx, e.box.miny, e.box.maxy, e.box.minz, e.box.maxz, e.text,
                 to.box.minx, to.box.maxx, to.box.miny, to.box.maxy, to.box.minz, to.box.maxz, to.text);
        model[static_cast<std::size_t>(newest(model, e.box, e.text))] = to;
      } else {
        changes = false;
        if (rng() % 2) {
          k.remove(500, 501, 0, 0, 0, 0, "wood");
        } else {
          k.update(500, 501, 0, 0, 0, 0, "wood", 1, 1, 1, 1, 0, 0, "stone");
        }
      }
      const slot_sweep now = m.sweep(k.kind);
      if (!changes) {
        // An edit that changes nothing takes the sweep no further.
        ASSERT_EQ(now, before);
        ASSERT_EQ(m.slot_count(k.kind), slots_before);
      } else if (before.active && now.active) {
        ASSERT_GT(now.read, before.read);
        ASSERT_LE(now.read - before.read, 1024u);
      }
      if (!now.active) ++after_sweep;

      // The same live elements loaded afresh: the same texts, on the map
      // and on g, slot for slot, and the same answers everywhere.
      std::vector<std::string> want;
      std::string fresh_text;
      for (const element& e : model)
        if (e.alive) {
          want.push_back(line_of(e));
          fresh_text += std::string(k.kind) + ":" + want.back() + "\n";
        }
      world_map fresh;
      fresh.load(fresh_text);
      ASSERT_EQ(fresh.texts(k.kind), want);
      ASSERT_EQ(m.texts(k.kind), want);
      ASSERT_EQ(mirror, want);
      ASSERT_EQ(mirror.slots(), m.slot_count(k.kind));
      for (double x = -1; x <= 84; ++x)
        for (double y = -1; y <= 14; ++y)
          ASSERT_EQ((m.*k.at)(x, y, 0), (fresh.*k.at)(x, y, 0)) << x << " " << y;
    }
    EXPECT_EQ(after_sweep, 3) << "the sweep never ended";
  }
}

// A builder who removes and adds for hours, the live count steady: the
// map and the texts of g stay in step, their slots never more than about
// twice the live elements, where keeping every slot would come to 25
// times as many.
TEST_F(map_sweep, EndlessRemovingAndAddingKeepsTheListsBounded) {
  constexpr int live = 4000, pairs = 100'000;
  auto x_of = [](int i) { return static_cast<double>(i % 1000) * 3; };
  auto y_of = [](int i) { return static_cast<double>(i / 1000) * 3; };
  std::string text;
  for (int i = 0; i < live; ++i)
    text += "platform:" + number(x_of(i)) + ":" + number(x_of(i) + 1) + ":" + number(y_of(i)) + ":" +
            number(y_of(i) + 1) + ":0:0:wood\n";
  load_map(text);
  const world_map& m = current_map();
  std::size_t most_slots = 0;
  int sweeps = 0;
  for (int i = 0; i < pairs; ++i) {
    // The oldest goes; a new one comes at the end; now and then one in
    // the middle is renamed and back.
    const bool sweeping = m.sweep("platform").active;
    remove_platform(x_of(i), x_of(i) + 1, y_of(i), y_of(i) + 1, 0, 0, "wood");
    const int added = i + live;
    spawn_platform(x_of(added), x_of(added) + 1, y_of(added), y_of(added) + 1, 0, 0, "wood");
    if (i % 5 == 0) {
      const int mid = added - live / 2;
      update_platform(x_of(mid), x_of(mid) + 1, y_of(mid), y_of(mid) + 1, 0, 0, "wood", x_of(mid),
                      x_of(mid) + 1, y_of(mid), y_of(mid) + 1, 0, 0, "sand");
      update_platform(x_of(mid), x_of(mid) + 1, y_of(mid), y_of(mid) + 1, 0, 0, "sand", x_of(mid),
                      x_of(mid) + 1, y_of(mid), y_of(mid) + 1, 0, 0, "wood");
    }
    if (sweeping && !m.sweep("platform").active) ++sweeps;
    most_slots = std::max(most_slots, m.slot_count("platform"));
    ASSERT_EQ(g.map.slots(), m.slot_count("platform")) << i;
    ASSERT_EQ(g.map.size(), static_cast<std::size_t>(live)) << i;
  }
  EXPECT_GT(sweeps, 10);
  EXPECT_LE(most_slots, 2u * live + 2048);
  EXPECT_EQ(g.map, m.texts("platform"));
  const int last = pairs + live - 1;
  EXPECT_EQ(get_tile_at(x_of(last), y_of(last), 0), "wood");
  EXPECT_EQ(get_tile_at(x_of(pairs - 1), y_of(pairs - 1), 0), "");
}
