# Thin wrapper around CMake. `make test` and `make demo` install what they need.
BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

BUILD_PKGS = g++ cmake make regina-rexx libregina3-dev
TEST_PKGS  = $(BUILD_PKGS) libgtest-dev libssl-dev zlib1g-dev libb2-dev coreutils valgrind python3 b3sum \
             libfuse3-dev fuse3 pkg-config libisal-dev libxxhash-dev xxhash
BENCH_PKGS = $(BUILD_PKGS) libbenchmark-dev libssl-dev zlib1g-dev libdeflate-dev libb2-dev gnuplot-nox python3 hyperfine time b3sum \
             libisal-dev libxxhash-dev xxhash
FUZZ_PKGS  = $(TEST_PKGS) clang libclang-rt-14-dev
FUZZ_SECONDS ?= 60
# The Windows build: mingw-w64's -posix compilers, wine for the tests,
# libgcrypt as their reference, GoogleTest's sources, Regina's header.
WINDOWS_PKGS = cmake make python3 libregina3-dev g++-mingw-w64-x86-64-posix wine wine64 \
               libgcrypt-mingw-w64-dev googletest

.PHONY: all build demo test bench check asan tsan fuzz i386 cross cross-aarch64 cross-s390x oorexx oorexx-build windows package package-check deps-build deps-test deps-bench deps-fuzz deps-windows clean

all: build

# A build needs g++, cmake and a REXX header: with all three there it asks
# no package manager, so it builds where there is no dpkg. Where one is
# missing, deps.sh installs BUILD_PKGS (Regina, for make demo, among them).
REXX_HEADERS = /usr/include/rexxsaa.h /usr/local/include/rexxsaa.h /usr/include/oorexx/rexx.h $(OOREXX_HEADERS)
deps-build:
	@h=; for f in $(REXX_HEADERS); do [ -f "$$f" ] && h=$$f; done; \
	if command -v g++ > /dev/null && command -v cmake > /dev/null && [ -n "$$h" ]; then :; \
	elif command -v dpkg-query > /dev/null; then sh scripts/deps.sh $(BUILD_PKGS); \
	else echo "qavfunc: no dpkg-query to install what is missing of g++, cmake and a REXX header" \
	          "(rexxsaa.h or rexx.h): the build goes on with what is here"; fi

deps-test:
	@sh scripts/deps.sh $(TEST_PKGS)

deps-fuzz:
	@sh scripts/deps.sh $(FUZZ_PKGS)

deps-bench:
	@sh scripts/deps.sh $(BENCH_PKGS)

deps-windows:
	@sh scripts/deps.sh $(WINDOWS_PKGS)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: deps-build $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	LD_LIBRARY_PATH=$(CURDIR)/$(BUILD) regina examples/demo.rexx $(FILES)

test: deps-test $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) -DQAV_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Everything CI runs: the suite, then the same code under the sanitizers,
# the fuzzer, a 32-bit build, the foreign architectures and the Windows DLL.
check: test asan tsan fuzz i386 cross oorexx windows package-check

# AddressSanitizer and UndefinedBehaviorSanitizer over the whole suite,
# the REXX scripts included; the leak checker is on for the unit tests.
# Inputs past 4 GiB (label large) only natively: they live in mapped
# pages, which have no red zones, and their buffers are the small inputs'.
asan: deps-test
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQAV_TESTS=ON \
	      -DQAV_SANITIZE=address,undefined
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS) -LE large

# ThreadSanitizer over the unit tests, the many-thread test among them.
tsan: deps-test
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQAV_TESTS=ON \
	      -DQAV_SANITIZE=thread -DQAV_REXX_TESTS=OFF
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -LE large

# libFuzzer over each entry function for FUZZ_SECONDS, from the committed
# seeds; a crash or a wrong answer leaves its input in build-fuzz/artifacts.
fuzz: deps-fuzz
	CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQAV_TESTS=ON \
	      -DQAV_FUZZ=ON -DQAV_SANITIZE=address,undefined -DQAV_REXX_TESTS=OFF
	cmake --build build-fuzz -j $(JOBS) --target qav_fuzz qav_fuzz_context qav_fuzz_fields
	sh tests/fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

# The suite built for i386, where the host's lengths are 32 bits: the unit
# tests, and the REXX scripts under the i386 Regina unpacked into the sysroot.
I386_SYSROOT = $(CURDIR)/build-i386/sysroot
i386:
	sh scripts/deps-i386.sh
	cmake -S . -B build-i386 -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/i386.cmake \
	      -DQAV_TESTS=ON -DQAV_REXX_TESTS=ON -DREXXSAA_INCLUDE_DIR=$(I386_SYSROOT)/usr/include \
	      -DQAV_REGINA=$(I386_SYSROOT)/usr/bin/regina -DQAV_REGINA_LIBS=$(I386_SYSROOT)/usr/lib/i386-linux-gnu
	cmake --build build-i386 -j $(JOBS)
	cd build-i386 && ctest --output-on-failure -j $(JOBS)

# The suite built for 64-bit ARM and for big-endian IBM Z, run under
# qemu-user: the unit tests, and the REXX scripts and qavsum under that
# architecture's own Regina. Inputs past 4 GiB (label large) only natively.
# Under qemu's default CPU the ARMv8 SHA-1 and SHA-256 variants, the
# ARMv8.2 SHA-3 form of Keccak, the CRC32 and PMULL ones of the CRCs and
# BLAKE3's NEON form must run.
CROSS_REQUIRE_aarch64 = sha1_armce,sha256_armce,keccak_armsha3,crc32b_armcrc,cksum_pmull,crc32c_armcrc,crc64nvme_pmull,blake3_neon,xxh3_neon
cross: cross-aarch64 cross-s390x

cross-aarch64 cross-s390x: cross-%:
	sh scripts/deps-cross.sh $*
	cmake -S . -B build-cross-$* -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/$*.cmake -DQAV_TESTS=ON \
	      -DREXXSAA_INCLUDE_DIR=$(CURDIR)/build-cross-$*/sysroot/usr/include \
	      "-DQAV_REGINA=qemu-$*-static;-L;$(CURDIR)/build-cross-$*/sysroot;$(CURDIR)/build-cross-$*/sysroot/usr/bin/regina"
	cmake --build build-cross-$* -j $(JOBS)
	cd build-cross-$* && QAV_REQUIRE_VARIANTS=$(CROSS_REQUIRE_$*) ctest --output-on-failure -j $(JOBS) -LE large

# The library built against ooRexx's own header, and every test that loads
# it (label library) under each interpreter found: it loads in Regina too.
# The engines and digest services are the same code as in make test's
# build, and the memory checker's and the large inputs' runs are there.
# Skipped, with a message, where ooRexx is not installed.
OOREXX_HEADERS = /usr/local/include/rexx.h /usr/include/rexx.h /opt/ooRexx/include/rexx.h
oorexx: deps-test
	@if [ -n "$$(ls $(OOREXX_HEADERS) 2> /dev/null)" ]; then $(MAKE) --no-print-directory oorexx-build; \
	else echo "qavfunc: no ooRexx header (rexx.h): the ooRexx build is skipped"; fi

oorexx-build:
	cmake -S . -B build-oorexx -DCMAKE_BUILD_TYPE=Release -DQAV_REXX=oorexx -DQAV_TESTS=ON
	cmake --build build-oorexx -j $(JOBS)
	cd build-oorexx && ctest --output-on-failure -j $(JOBS) -L library -LE 'large|memcheck'

# QAVFUNC.DLL for Regina on Windows x86-64, cross-built with mingw-w64
# into build-windows; the unit tests and a C host that loads the DLL beside
# a stand-in regina.dll run under wine, in a wine prefix of the build's own.
# One wine server serves the whole run, so no test starts while a server
# is going away. Wine has still, once in CI, failed to start a test
# program at all (no output, 0.00 s; not seen again in 15 runs here):
# a test that fails runs once more, and the log keeps both runs.
WINE_ENV = WINEPREFIX=$(CURDIR)/build-windows/wineprefix WINEDEBUG=-all
windows: deps-windows
	cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw64.cmake \
	      -DCMAKE_BUILD_TYPE=Release -DQAV_TESTS=ON -DQAV_REXX_TESTS=OFF
	mkdir -p build-windows/wineprefix
	-$(WINE_ENV) wineserver -k 2>/dev/null
	$(WINE_ENV) wineserver -p
	$(WINE_ENV) wineboot --init
	cmake --build build-windows -j $(JOBS)
	cd build-windows && ctest --output-on-failure -j $(JOBS) --repeat until-pass:2; \
	  rc=$$?; $(WINE_ENV) wineserver -k; exit $$rc

# A Debian package, qavfunc_<version>_<arch>.deb in build-pkg/, for /usr.
package: deps-build
	sh scripts/deps.sh dpkg-dev file
	cmake -S . -B build-pkg -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build build-pkg -j $(JOBS)
	cd build-pkg && cpack -G DEB
	@ls build-pkg/qavfunc_*.deb

# Installs the package with dpkg, uses it, removes it, checks nothing is left.
package-check: package
	sh scripts/deps.sh man-db
	sh scripts/package-check.sh $$(ls build-pkg/qavfunc_*.deb | head -1)

# Writes doc/performance.md and doc/performance.png.
bench: deps-bench $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) -DQAV_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	python3 bench/report.py $(CURDIR)/$(BUILD) $(CURDIR)

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz build-i386 build-cross-aarch64 build-cross-s390x build-oorexx build-windows build-pkg
