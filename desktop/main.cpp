/*
 * Entry point that only hands control to the desktop run function.
 */
#include "run.h"

int main() { pawnforge::desktop::run(); }
