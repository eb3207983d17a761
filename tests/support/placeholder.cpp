// Placeholder until the real module lands.
namespace test_support {}
