# The two entry points of the project: `make run` and `make test`.
# Both install what a fresh Debian 12 machine lacks first.

JOBS ?= $(shell nproc)
CMAKE_GEN = -G Ninja
CTEST = ctest --output-on-failure -j $(JOBS)
# Line tables only (-g1): enough for sanitizer reports and profiles, and
# noticeably quicker to compile and link than full debug information.
OPT_FLAGS = -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
# ccache (when present) takes paths relative to this tree and leaves the
# working folder out of its key, so a fresh clone of the tree anywhere reuses
# what an earlier clone compiled; the debug information of such an object
# names the earlier clone's folder, which only a debugger would notice.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
# The sanitizer builds hold only what their tests run: no desktop, no
# benchmarks.
SAN_FLAGS = -DKP_WITH_DESKTOP=OFF -DKP_WITH_BENCH=OFF
# CI's builds (CI=true) treat every compiler warning as an error.
ifeq ($(CI),true)
OPT_FLAGS += -DKP_WERROR=ON
else
OPT_FLAGS += -DKP_WERROR=OFF
endif

.PHONY: run test deps build build-asan build-tsan test-release test-asan test-tsan bench fuzz clean

deps:
	bash scripts/install-deps.sh

build: deps
	cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(OPT_FLAGS)
	cmake --build build -j $(JOBS)

run: build
	bash scripts/run.sh

test-release: build
	cd build && QT_QPA_PLATFORM=offscreen $(CTEST)

build-asan: deps
	cmake -S . -B build-asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug $(OPT_FLAGS) \
	  -DKP_SANITIZE=address,undefined $(SAN_FLAGS)
	cmake --build build-asan -j $(JOBS)

test-asan: build-asan
	cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 $(CTEST)

build-tsan: deps
	cmake -S . -B build-tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(OPT_FLAGS) \
	  -DKP_SANITIZE=thread $(SAN_FLAGS) -DKP_THREAD_TESTS_ONLY=ON
	cmake --build build-tsan -j $(JOBS)

test-tsan: build-tsan
	cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" $(CTEST)

# Every test, in three builds that each look for their own kind of fault:
# - release: every unit test (desktop included) and every fuzz corpus in
#   full, the converter's too: wrong results, crashes, aborts and hangs;
# - ASan/UBSan: every unit test but the desktop's, every fuzz corpus but the
#   converter's in full, and of the converter's the inputs that reach every
#   code edge the whole corpus reaches, and the command line's tests through
#   the executable (statuses, hostile inputs, the README's examples): memory
#   faults and undefined behaviour on every path the tests and corpora take,
#   every writer among them;
# - TSan: the tests that start threads (*_threads_test.cpp) and the
#   converter on its hand-made seeds, real files of every kind on which
#   every command runs on the program thread while the main thread serves
#   it: data races.
# See fuzz/CMakeLists.txt for the choice of converter inputs.
test: test-release test-asan test-tsan

bench: build
	bash bench/run.sh

fuzz: deps
	bash scripts/fuzz.sh

clean:
	rm -rf build build-asan build-tsan build-fuzz build-minimise
