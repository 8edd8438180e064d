#pragma once

// Translations the player asked for, with the failure heard when there is
// none: "No language selected for translation" when the pair is not set
// (the player's to mend in the language menu), "The translation failed."
// for anything else (no service, a refusal, a text it cannot take).

#include <optional>
#include <string>

// `text` from `source` to `target`, or no value after the failure was
// spoken. Waits for the service: call it on a worker thread.
std::optional<std::string> translate_or_tell(const std::string& source, const std::string& target,
                                             const std::string& text);

// True when both languages of a pair are chosen.
bool translation_pair_chosen(const std::string& source, const std::string& target);

// A typed message as it is sent: translated with the sent pair when
// should_translate is on. No value after a failed translation was spoken;
// with no language of the pair chosen, "No language selected for
// translation" is spoken and the text is sent as typed. Waits for the
// service: call it on a worker thread.
std::optional<std::string> text_to_send(std::string text);

// Said when a buffer translation is asked for while the last one runs.
inline constexpr const char* translation_busy_notice = "The last translation is still under way.";

// Speaks `text` translated with the buffer pair (read now, on the frame
// thread); the service is asked on a thread of its own, so the frame goes
// on at once. One at a time: asked again while one runs, it speaks
// translation_busy_notice and does nothing more. The message buffers'
// translate hook.
void speak_buffer_translation(const std::string& text);
