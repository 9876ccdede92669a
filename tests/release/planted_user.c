/* Exits 0 only when the linked release_planted returns 7. */
int release_planted(void);

int main(void) { return release_planted() == 7 ? 0 : 1; }
