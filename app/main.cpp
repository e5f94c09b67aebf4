// Placeholder entry point until the desktop runtime lands.
int main() { return 0; }
