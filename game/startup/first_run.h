#pragma once

#include <functional>

// The first-run questions: the rules, then the privacy policy (each must be
// accepted to play; refusing stores the refusal and ends the program with
// status 0), then the offer of the readme. A flag other than 0 means done.
//   rules menu   when g.rules3 is 0, then writeprefs
//   privacy menu when g.privacy is 0, then writeprefs
//   readme offer when g.tutorial is 0
void first_run();

// The three menus on their own (each runs whatever its flag says).
void rulesmenu();
void privacymenu();
void readmeoffer();

// How a refusal ends the program: std::exit with the status. Tests replace it
// (with something that throws) to watch the exit without ending the process.
std::function<void(int)>& first_run_exit();
