#pragma once

// The list of the other players present, kept in the order they arrived.
// Records are shared: the voice playback thread holds a player while it
// plays a batch of it, so a record may outlive its place in the list.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/world/player.h"

// Far more players than any match holds: a server that announces more is
// not followed (each one refused is named on stderr), so that the list
// and the lookups by name stay bounded.
inline constexpr std::size_t max_players = 10000;

// The records in the order of arrival, read like a vector, with an index by
// name that every change of the list keeps right: finding a player, or
// knowing that a name is not listed, takes no walk over the crowd, however
// the list was changed (cleared, assigned, another list). The index lives
// in the list itself, so lists of different threads share nothing, and a
// lookup only reads.
class player_list {
 public:
  using value_type = std::shared_ptr<player>;
  using const_iterator = std::vector<value_type>::const_iterator;

  player_list() = default;
  player_list(std::initializer_list<value_type> records);

  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  const value_type& operator[](std::size_t i) const { return records_[i]; }
  const value_type& front() const { return records_.front(); }
  const value_type& back() const { return records_.back(); }
  const_iterator begin() const { return records_.begin(); }
  const_iterator end() const { return records_.end(); }

  // Appends at the end. A name is meant to be listed once (spawn_player
  // takes the old record out first); given a name already listed, the name
  // finds the newer record from then on. A null record is listed unnamed.
  void push_back(value_type record);
  // Takes the record at `index` out (those after it move one place down)
  // and hands it over.
  value_type take(std::size_t index);
  // Empties the list; the records go after the list is empty.
  void clear();

  // The position of the player called `name`, or -1.
  int index_of(const std::string& name) const;

 private:
  std::vector<value_type> records_;
  // Each record's arrival number, beside it: rising along the list, since
  // records are only appended, so a number's position is found by halving
  // and stays right when a departure shifts those after it.
  std::vector<std::uint64_t> arrivals_;
  std::unordered_map<std::string, std::uint64_t> arrival_of_;
  std::uint64_t next_arrival_ = 0;
};

// The position of the player called `name`, or -1.
int get_player_index(const player_list& players, const std::string& name);

// Appends a new record (position, map, name, voice sample rate) at the end:
// callers take the last element as the new player. A player of that name
// already listed is taken out first (its voice stopped), so a name is never
// listed twice. A sample rate that Opus cannot decode at is refused with
// std::invalid_argument, before anything changes. A new name while
// max_players are listed is refused: nothing changes, one line goes to
// stderr and the result is null.
std::shared_ptr<player> spawn_player(player_list& players, double x, double y, double z,
                                     const std::string& map, const std::string& name,
                                     int samplerate);

// Takes the named player out of the list and stops its voice playback
// (stop_voice) before its OpenAL objects can go. Returns the
// removed record (null when no player has the name) so the caller may
// still use it; the last holder frees its OpenAL objects.
std::shared_ptr<player> remove_player(player_list& players, const std::string& name);

// Moves the named player (no effect for a name not listed). Returns the
// record when the player changed position, null otherwise.
std::shared_ptr<player> update_player_coordinates(player_list& players, const std::string& map,
                                                  double x, double y, double z,
                                                  const std::string& name, int facing);

// Opus decodes at these rates only.
bool valid_voice_samplerate(int samplerate);
