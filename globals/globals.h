#pragma once

// The game's shared state: one record with public fields that every module
// of the game reads and assigns directly as g.field.
//
// Building the record. C++ runs the static initialisers of different shared
// libraries in no order that the language fixes, and the record's objects
// need the environment (the settings folder comes from XDG_CONFIG_HOME),
// so the record is never built by a static initialiser. Instead:
//   - the name `g` is a reference that is bound at compile time (constinit)
//     to storage inside this library, so the name itself is usable from the
//     moment the library is loaded, whatever order the loader picks;
//   - build_globals() builds the record in that storage, once per process
//     (a second call, from any thread, returns the same record and builds
//     nothing); the launcher calls it first thing, before the game module
//     runs, and every test that touches g calls it too;
//   - the record is never destroyed: worker threads may still read it while
//     the process exits.
// Building opens no device and reads no file: the sound pools, the network
// client and the joystick wrapper open their libraries on first use, the
// settings store only receives its path.
//
// Threads. Only the frame thread assigns fields. The few that worker
// threads read are std::atomic or guarded<> (see guarded.h); the objects
// held here (network client, sound pools, player objects) guard themselves.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include <SDL.h>
#include <nlohmann/ordered_map.hpp>

#include "engine/input/joystick.h"
#include "engine/input/key_hold.h"
#include "engine/network/network.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_pool.h"
#include "engine/timer/timer.h"
#include "engine/util/buffer.h"
#include "engine/util/constants.h"
#include "engine/util/savedata.h"
#include "engine/util/translation_cache.h"
#include "engine/world/player_list.h"
#include "engine/world/vector.h"
#include "globals/guarded.h"
#include "globals/list_index.h"
#include "globals/slot_texts.h"
#include "globals/operations.h"

// Objects of other modules that the record only holds; whoever builds them
// defines them.
class player;          // one other player present (name, position, voice)
class door;            // a door of the current map
class moving_sound;    // a moving sound of the current map (map, loopint)
struct reverb_zone;    // the reverb area at a position
struct echo_zone;      // the echo area at a position
struct eaxreverb_zone; // the EAX reverb area at a position
struct libvlc_media_player_t;
class wxApp;

// A mapping that keeps its entries in the order they were added (the
// inventory keeps the server's order, the settings keep theirs).
template <class Key, class Value>
using ordered_map = nlohmann::ordered_map<Key, Value>;

struct globals_t {
  globals_t();
  ~globals_t();
  globals_t(const globals_t&) = delete;
  globals_t& operator=(const globals_t&) = delete;

  // ---- Constants -------------------------------------------------------
  // The directions are the engine's (engine/util/constants.h).
  static constexpr int Left = constants::Left;
  static constexpr int Right = constants::Right;
  static constexpr int Backward = constants::Backward;
  static constexpr int Forward = constants::Forward;
  static constexpr int Up = constants::Up;
  static constexpr int Down = constants::Down;
  static constexpr int FIRE_DEVICE_DEFAULT = 0;
  static constexpr int FIRE_DEVICE_MOUSE = 1;
  static constexpr int FIRE_DEVICE_KEYBOARD = 2;
  int firedevice = FIRE_DEVICE_DEFAULT;
  const std::string ver = "1.5.5";
  // The language-file key, from the build settings or KALVORA_LANG_KEY.
  const std::string langkey;
  // File names of the game's compiled modules, in a fixed order; the game
  // module deletes each one's leftover "<name>.1" when it loads.
  const std::vector<std::string> pyds;

  // ---- Position and facing --------------------------------------------
  vector me;      // the player's position in tiles
  vector mr;      // x and y of me, copied each frame for the tile tests
  vector max;     // the map size
  vector camera;  // the look-around camera
  // Degrees; the turn keys keep it within 0..360 (360 stays until the next
  // turn), the server and the position checks treat 0..359.
  int facing = 0;
  int oldfacing = 0;
  double old_x = 0;
  double old_y = 0;
  double old_z = 0;
  int old_facing = 0;
  std::string currentloc = "Unknown area";
  int lastdir = -3;  // no step yet
  std::string currentcameratile;

  // ---- Movement ----------------------------------------------------------
  bool can_move = true;
  double walktime = 250;
  double minwalktime = 250;  // the start value of walktime
  int maxwalktime = 150;
  double movetime = 0;
  int fastwalk = 1;
  int usesub = 1;
  int qturn = 0;
  int turningtimeelapsing = 12;
  int speakdegree = 1;
  int speakfacing = 1;
  bool ducking = false;
  int canduck = 1;
  bool sitting = false;
  bool standing = false;
  bool holding_wall = false;
  bool inbike = false;
  bool inve = false;
  int yavaslat = 0;
  // Saved on entering a vehicle and restored on leaving it. They start at
  // the start values of usesub and walktime, so leaving a vehicle that was
  // never entered restores nothing strange.
  double oldwalktime = 250;
  int oldusesub = 1;

  // ---- Jumping, falling and the parachute ------------------------------
  bool jumping = false;
  int jumptime = 50;
  double airtime = 100;
  int jumpup = 0;
  double jumplandz = 0;
  double jumplandz2 = 0;  // height where the current jump started
  std::string jumpbeforetile;
  int canjump = 1;
  bool falling = false;
  double falltime = 90;
  double falldistance = 0;
  bool parachute = false;
  bool parachutesoundpositife = false;

  // ---- Map and world -----------------------------------------------------
  std::string mapname;
  bool mapready = false;
  // Shared ownership: a voice thread that still holds a player keeps it
  // alive after the player has left the list.
  player_list players;
  std::vector<std::shared_ptr<door>> doors;
  bool dmoving = false;
  std::vector<std::shared_ptr<moving_sound>> msounds;
  // The map's zones and platforms, kept in step with each edit (see
  // game/world/map_access.h).
  slot_texts mapzones;  // "minx:maxx:miny:maxy:minz:maxz:name[:trackable]"
  std::map<std::tuple<double, double, double>, std::string> tile_cache;
  std::vector<std::string> nomudtiles;
  slot_texts map;
  std::vector<std::string> reverbs;
  std::vector<std::string> echos;
  std::vector<std::string> eaxreverbs;
  std::vector<std::string> signs;
  std::vector<std::string> mapstairs;
  std::vector<std::string> mapignore_ambiences;
  std::vector<std::string> nomudtileslist;
  // Area lookups by position, installed by the map code; an empty result
  // means no area of that kind holds the position.
  std::function<std::shared_ptr<const reverb_zone>(double, double, double)> get_reverb_at;
  std::function<std::shared_ptr<const echo_zone>(double, double, double)> get_echo_at;
  std::function<std::shared_ptr<const eaxreverb_zone>(double, double, double)> get_eaxreverb_at;
  std::function<bool(double, double, double)> get_ignore_ambience_at;

  // ---- Rain and sonar ----------------------------------------------------
  bool rain = false;
  std::string rainsound;
  bool rainfadein = false;
  double target_rain_volume = 0;
  bool rainfinish = false;
  std::optional<unsigned int> rainslot;    // OpenAL auxiliary effect slot
  std::optional<unsigned int> raineffect;  // OpenAL effect
  double rainvolume = 0;
  int sonar = 0;
  int sonar_dir_index = 0;

  // ---- Weapons, aim and combat ------------------------------------------
  // Index w (w2) may be -1 after a reset, meaning the last entry: read the
  // current weapon with item_at(weapons, w).
  std::vector<std::string> weapons;
  int w = 0;
  std::vector<std::string> weapons2;
  int w2 = 0;
  int ww = 0;
  std::string focus0;
  std::string focus1;
  std::string focus2;
  std::string focus3;
  std::string focus4;
  std::string focus5;
  std::string focus6;
  std::string focus7;
  std::string focus8;
  std::string focus9;
  double firetime = 180;
  double firetime2 = 180;
  bool weaponauto = false;
  bool weaponauto2 = false;
  bool reloading = false;
  double oldw = -1;  // walktime saved when a reload starts
  bool drawing = false;
  int drawtime = 0;
  bool candraw = true;
  bool getknife = false;
  bool firing = false;
  std::string tellweapon;
  int aim = 0;
  int aim_mode = 1;
  double maxaim = 0;
  int stopaim = 0;
  bool died = false;
  bool zombie = false;
  bool cannotexit = false;
  int cannotexittime = 0;
  bool near2 = false;

  // ---- Inventory -----------------------------------------------------------
  ordered_map<std::string, int> inv;  // item -> count, in the server's order
  bool invmenu = false;
  int invpos = 0;
  std::string invcategory = "weapons";
  ordered_map<std::string, std::vector<std::string>> invcategories;
  std::string favoriitem;
  std::string favoriitem2;

  // ---- Account and connection -------------------------------------------
  bool connected = false;
  bool creating = false;
  std::string name;
  std::string password;
  std::string savemail;
  bool admin = false;
  bool builder = false;
  bool ingroup = false;
  bool incommunity = false;
  bool chat = true;
  std::string reply;
  bool x = false;  // leaving the match is confirmed
  bool inthegame = false;
  std::string watching;
  bool should_watch = false;
  std::string matchteam;
  std::string lastteam;
  bool pinging = false;
  bool exiting = false;
  std::string compid;
  int peer_id = 0;

  // ---- Tracking -------------------------------------------------------------
  int trackx = -1;
  int tracky = -1;
  int trackz = -1;
  bool tracked = false;
  int autotrack = 0;
  std::string trackplayer;

  // ---- Sound and music ------------------------------------------------------
  int hrtf = 1;
  double mastervolume = 1.1;
  double mastervolume2 = 1.1;
  int awindow = 1;
  bool muted = false;
  int menumusvol = -30;
  int mapmusicoldversion = -25;
  int musicplayinthemap = 1;
  std::optional<std::string> soundcard;  // no value: the default device
  int signbeepsound = 1;
  bool playmusic = false;
  int playlogo = 1;
  int playcanlogo = 1;
  // The menu music; no value until the audio menu first starts it.
  std::shared_ptr<::sound> mus;
  // Loaded (and, for flash and wind, started silently looping) by start-up.
  ::sound bnext;
  ::sound bpos;
  ::sound flash;
  ::sound wind;

  // ---- Voice ----------------------------------------------------------------
  std::atomic<bool> recording{false};
  std::atomic<bool> recording2{false};
  std::optional<std::string> vcdata;   // sender name, a blank, the Opus packet
  std::optional<std::string> vcdata2;
  int voicechat = 1;
  int voicechat2 = 1;
  std::atomic<int> samplerate{48000};
  int bitrate = 32000;
  int complexity = 0;
  int inputdevice = 0;
  std::atomic<int> volumeg{50};
  guarded<ordered_map<std::string, int>> playervolumes;  // name -> 0..100
  int push = 0;
  int push2 = 0;
  int listen = 0;
  std::string voicechatwho = "sameteam";
  int voicechatmap = 1;
  int voicechatfriend = 0;
  int voicechatteam = 0;
  int voicechatgroup = 0;
  // The audio-capture instance; its deleter ends the capture library's
  // instance. Set by the game module when it loads.
  std::shared_ptr<void> pa;

  // ---- Options sent at match entry ------------------------------------------
  int near = 1;
  int scope = 1;
  int killcounter = 1;
  int itembeep = 1;
  int charvoice = 1;
  int sameteambots = 1;
  int sameteamplayers = 1;
  int differentteambots = 1;
  int differentteamplayers = 1;
  int samegroupplayers = 1;
  int differentgroupplayers = 1;
  // The sound option. The sound objects below are of the class ::sound.
  int sound = 1;
  int steam = 0;
  int cache = 1;

  // ---- Language and translation ------------------------------------------
  std::string lang = "en";
  std::string lngdata;
  translation_cache transcache;
  std::atomic<bool> should_translate{false};
  std::string buffersourcelang;
  std::string buffertargetlang;
  guarded<std::string> sendsourcelang;
  guarded<std::string> sendtargetlang;

  // ---- Input -----------------------------------------------------------------
  int usemouse = 1;
  int mousex = 0;
  int mousey = 0;
  ordered_map<std::string, int> jcontrols;  // action -> controller button
  int charrepeat = 1;
  int keytheme = 1;
  int interrupt = 1;
  std::vector<std::string> keylist;
  std::vector<std::string> keys_held;
  int crepeat = 1;
  std::string lastchar;
  std::vector<std::string> sticks;
  bool left_button_down = false;
  bool right_button_down = false;
  bool left_button_pressed = false;
  bool right_button_pressed = false;
  // The input pump's view of the current frame (bound to the pump).
  const std::vector<SDL_Event>& lastevents;
  const int& current_scancode;
  // The last text given to speech (asked of the speech module).
  std::function<std::string()> last_spoken_text;
  joystick_wrapper stick;  // connected() is false without a controller
  key_hold ka, kd, kw, ks;
  key_hold kleft, kright, kup, kdown;
  key_hold kpgup, kpgdn, kp9, kp7;

  // ---- Message buffers and first run -------------------------------------
  std::vector<message_buffer> buffers;
  int bufferpos = 0;
  int buffersave = 1;
  int bufferlog = 0;
  int onlinemsg = 1;
  std::string web_message;
  std::string motdhash;
  int rules3 = 0;
  int privacy = 0;
  int tutorial = 0;
  int ucd = 0;
  // The server-menu stack: id, intro, items text, cursor; the top is last.
  std::vector<std::string> p1;
  std::vector<std::string> p2;
  std::vector<std::string> p3;
  std::vector<int> p4;
  // The window surface the audio menu draws on (nullptr without a window).
  std::function<SDL_Surface*()> screen;

  // ---- Media player ----------------------------------------------------------
  std::shared_ptr<libvlc_media_player_t> media_player;
  std::vector<std::string> video_urls;
  int video_index = -1;
  bool paused = false;

  // ---- Window and dialog fields -------------------------------------------
  bool shouldsetcaption = false;
  bool shouldsetcaption2 = false;
  std::string captiontoset;
  void* text_ctrl = nullptr;
  void* label = nullptr;
  void* window_handle = nullptr;
  void* tempframe = nullptr;
  void* templabel = nullptr;
  std::set<std::string> playeds;
  wxApp* app = nullptr;  // the window toolkit's application object

  // ---- Objects held for the whole run -----------------------------------
  network n;        // the client of the game server
  network_event e;  // the event of the latest poll
  SoundPool p;         // most game sounds, fixed and 3-D
  SoundPool pingpool;  // the ping
  SoundPool distpool;  // distant sounds
  ::sound s;           // sound-file menu items play on it
  ::sound mapmusic;    // the map music loop
  ::sound rainsnd;     // the rain loop
  savedata sd;      // DIRECTORY_APPDATA() + "/brellworks/kalvora/settings.dat"

  // ---- Timers (all count from the moment the record is built) ------------
  timer pingtimer;
  timer falltimer;
  timer jumptimer;
  timer firetimer;
  timer firetimer2;
  timer movetimer;
  timer xtimer;
  timer weapondrawtimer;
  timer loldietimer;
  timer fupdatetimer;
  timer tabtimer;
  timer stopaimtimer;
  timer voicepresstimer;
  timer voicepresstimer2;
  timer parachutesoundtimer;
  timer tracktimer;
  timer track2timer;
  timer stopwalktimer;
  timer cannotexittimer;
  timer standingtimer;
  timer drawtimer;
  timer sonartimer;
  timer wallhittimer;
  timer pcleartimer;

  // ---- Operations ----------------------------------------------------------
  // Stored by the game module when it loads.
  game_operation game;
  std::function<void()> writeprefs;
  netloop_operation netloop;
  reset_operation reset;
  std::function<void()> mouse_update;
  std::function<void()> mainloop;
  std::function<void()> fallloop;
  std::function<void()> fallcheck;
  std::function<void()> fallingloop;
  serverside_menu_operation serverside_menu;
  std::function<void()> reinit_voicechat;
  std::function<std::string()> get_rain_sound;
  std::function<std::string()> get_rain_sound_camera;
  // Returns after that many milliseconds (bound to the window module).
  std::function<void(int)> delay;
};

// Builds the record on the first call and returns it; later calls return
// the same record. Safe to call from several threads.
globals_t& build_globals();
// Whether build_globals() has run.
bool globals_built();
// Destroys the record (its connection, sounds and threads go with it), so
// that the next build_globals() builds it afresh with its start values: the
// fresh start each test of a program needs. Nothing may use g meanwhile.
void reset_globals();

// The record. Usable only after build_globals().
extern globals_t& g;
