#include "game/menus/ticket_dialogs.h"

void ticket_dialog(const std::string&, const std::string&, std::optional<bool>,
                   std::optional<bool>) {}
void ticket_dialog2(const std::string&, const std::string&, std::optional<bool>,
                    std::optional<bool>) {}
void create_ticket_dialog() {}
