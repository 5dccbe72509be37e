// A placeholder translation unit for a subsystem library that has no
// sources yet, so that the library target always exists.
namespace kp_empty_unit {
}
