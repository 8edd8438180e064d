#pragma once

// The builder: the server sends a builder keyword, the client asks for the
// object's values with a form (and, for some objects, choosers or a yes/no
// question) and answers with one "addinmap <kind>:<value>:<value>..."
// request on channel 0, the values exactly as typed or chosen. The client
// changes nothing of its own: the map changes when the server says so.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/menus/builder_form.h"

struct netmessage;

// The six box keys in request order.
inline constexpr std::initializer_list<const char*> box_keys = {"minx", "maxx", "miny", "maxy", "minz", "maxz"};

// "addinmap <kind>:" then the values joined by ":". Every builder request
// is made here, so its layout is the map line's (an empty last value gives
// the trailing ":" of a chest).
std::string addinmap_request(std::string_view kind, const std::vector<std::string>& values);

// Appends the answers of `keys`, in that order, to `values`.
void add_answers(std::vector<std::string>& values, const binput& answers, std::initializer_list<const char*> keys);

// Runs a builder form; on a cancel ("canceled" already spoken) pumps the
// input events once when `pump_on_cancel` and gives nothing.
std::optional<binput> run_builder_form(const std::string& spec, bool pump_on_cancel = true);

// "buildzone": a zone, trackable or not.
void buildzone(const netmessage& msg);
// "buildsign": a sign with its text.
void buildsign(const netmessage& msg);
// "buildchest": a chest.
void buildchest(const netmessage& msg);
// "buildecho": an echo area.
void buildecho(const netmessage& msg);
// "addline": one new map line, typed whole ("addline <line>").
void addline(const netmessage& msg);
// "editmap <text>": the map text to edit; the edited text goes back.
void editmap(const netmessage& msg);
