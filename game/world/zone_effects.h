#pragma once

// The acoustic zones heard on other players' voices. While the listener
// stands in a reverb, echo or EAX reverb zone, every voice stream is fed
// through auxiliary send 0 into an effect slot holding that kind of
// effect; once the listener is in no zone of that kind the effect goes
// again. A stream carries one effect at a time: the first kind found (in
// the order reverb, echo, EAX reverb) stays until its own zone is left.

#include <memory>
#include <optional>

class player;
struct voice_stream;

// The zone effect fields of one voice stream, by reference; touched under
// the stream's lock. slot and effect are both set or both empty (never a
// name standing for "none"); at most one flag is true, only while set.
struct stream_effect {
  std::optional<unsigned>& slot;
  std::optional<unsigned>& effect;
  bool& reverb;
  bool& echo;
  bool& eaxreverb;
  // The voice chat stream takes the zone's own values; the community
  // stream's effects keep their defaults.
  bool zone_values;
};

stream_effect chat_effect(player& p);
stream_effect community_effect(player& p);

// The reverb, echo and EAX reverb steps on one stream of `owner`, which
// the caller keeps in the player list. Takes the stream's lock. True when
// an effect was attached (the caller ends its pass there).
bool zone_effect_steps(const std::shared_ptr<player>& owner, const voice_stream& s,
                       const stream_effect& e);

// Frees the effects of players who have left and whose record is gone
// (their sources with it); called by the voice step.
void release_zone_effects_of_departed();

// Takes the zone effect off one stream of `owner`, when it has one (the
// send of its source first, then the slot and the effect). Takes the
// stream's lock.
void release_stream_effect(const player& owner, const voice_stream& s, const stream_effect& e);

// Frees every zone effect: the send of each player's sources is taken off
// first, then the slot and the effect are deleted. For the match reset,
// before the players' sources go.
void release_zone_effects();
