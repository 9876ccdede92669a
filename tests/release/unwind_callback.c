// C frames in a shared library of their own, for exceptions to pass through on their way to the catch.
void release_call_back(void (*callback)(void)) { callback(); }
