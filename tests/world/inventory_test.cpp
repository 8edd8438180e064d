// The inventory's current item, its use, drop and the favourites.

#include <gtest/gtest.h>

#include "game/world/inventory.h"
#include "globals/globals.h"
#include "tests/world/world_fixture.h"

class inventory : public world_test {
 protected:
  inventory() {
    g.inv = {};
    g.inv["pistol"] = 1;
    g.inv["rifle"] = 0;  // listed by the server, none held
    g.inv["knife"] = 2;
    g.inv["water"] = 3;
    g.invcategories["weapons"] = {"pistol", "rifle", "knife", ""};
    g.invcategories["drinks"] = {"water", "juice"};
    g.invcategories["ammos"] = {};
    g.invcategory = "weapons";
  }
};

TEST_F(inventory, CyclingWithinTheCategory) {
  struct step {
    const char* category;
    int direction;
    const char* spoken;
  };
  const step steps[] = {
      {"weapons", 1, "pistol: 1"}, {"weapons", 1, "knife: 2"},  {"weapons", 1, "pistol: 1"},
      {"weapons", 0, "knife: 2"},  {"drinks", 1, "water: 3"},   {"drinks", 1, "water: 3"},
      {"weapons", 0, "knife: 2"},  // a new category starts at its end going back
      {"ammos", 1, "You have no ammos."},
      // A category the server left out while sorting others: nothing in
      // it, not everything (the pistol is no piece of equipment).
      {"equipment", 1, "You have no equipment."}, {"equipment", 0, "You have no equipment."},
  };
  for (const auto& s : steps) {
    speech_.clear();
    g.invcategory = s.category;
    cycle_inv(s.direction);
    EXPECT_EQ(speech_.lines(), std::vector<std::string>{s.spoken}) << s.category;
  }
  // A server that sorts nothing keeps one list: every category steps
  // through everything held.
  g.invcategories.clear();
  for (const char* category : {"equipment", "drinks"}) {
    speech_.clear();
    g.invcategory = category;
    cycle_inv(1);
    EXPECT_EQ(speech_.lines(), std::vector<std::string>{"pistol: 1"}) << category;
  }
}

TEST_F(inventory, UseDropAndFavourites) {
  EXPECT_EQ(get_item_count("water"), 3);
  EXPECT_EQ(get_item_count("rifle"), 0);
  EXPECT_EQ(get_item_count("rocket"), 0);

  // Nothing chosen yet.
  EXPECT_EQ(current_item(), "");
  useitem();
  dropitem("", false);
  set_favoriitem();
  EXPECT_EQ(speech_.lines(), std::vector<std::string>(3, "No item selected."));
  EXPECT_TRUE(take_requests().empty());
  EXPECT_EQ(g.favoriitem, "");

  cycle_inv(1);
  cycle_inv(1);
  EXPECT_EQ(current_item(), "knife");
  int saved = 0;
  g.writeprefs = [&] { ++saved; };
  useitem();
  dropitem("", false);
  dropitem("", true);
  dropitem("water", false);
  speech_.clear();
  set_favoriitem();
  cycle_inv(1);
  set_favoriitem2();
  // Each favourite says which it is: the player sets them with two keys.
  EXPECT_EQ(speech_.lines(),
            (std::vector<std::string>{"knife set as favourite.", "pistol: 1", "pistol set as second favourite."}));
  EXPECT_EQ(take_requests(), (std::vector<std::string>{"useitem knife", "dropitem knife",
                                                       "dropall knife", "dropitem water"}));
  EXPECT_EQ(g.favoriitem, "knife");
  EXPECT_EQ(g.favoriitem2, "pistol");
  EXPECT_EQ(saved, 2);

  // The inventory record changes under the cursor: a position past the end
  // is no item, and the next step starts again.
  g.inv["knife"] = 0;
  g.inv["pistol"] = 0;
  EXPECT_EQ(current_item(), "");
}
