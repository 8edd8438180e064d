/*
 * Registers a wxApp, then starts wxWidgets around it; neither OnInit nor an event loop runs here.
 */
#include "game/toolkit/toolkit_start.h"

#include <iostream>

#include <wx/app.h>
#include <wx/init.h>

extern "C" __attribute__((visibility("default"))) wxApp* kalvora_toolkit_start() {
  wxApp::SetInstance(new wxApp());
  static int argc = 1;
  static char name[] = "kalvora";
  static char* argv[] = {name, nullptr};
  // Uses the instance set above; with none set, wxWidgets would create its own.
  if (!wxEntryStart(argc, argv)) {
    std::cerr << "window toolkit: cannot start\n";
    return nullptr;
  }
  return wxTheApp;
}
