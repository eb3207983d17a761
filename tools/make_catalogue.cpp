// Placeholder until the real module lands.
int main() { return 0; }
