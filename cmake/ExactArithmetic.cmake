# The measures and the weld depend on exact single-precision rounding: no
# contraction into fused multiply-add, no fast-math.
# stlview_exact_arithmetic(TARGET) gives TARGET the flags that say so, in the
# spelling of the compiler at hand (none for one it does not know). PUBLIC,
# so code built on the headers' inline arithmetic rounds the same way; the
# installed package carries them as they are written here.
function(stlview_exact_arithmetic target)
    target_compile_options(${target} PUBLIC
        "$<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:-ffp-contract=off;-fno-fast-math>"
        "$<$<CXX_COMPILER_ID:MSVC>:/fp:precise>")
endfunction()
