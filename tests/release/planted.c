// A library no desktop has, for the dependency check's fixture.
int release_planted(void) { return 7; }
