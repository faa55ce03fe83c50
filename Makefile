# Entry points: `make test` (deps, configure, build, run every test), `make demo`.
# SANITIZE=1 builds into its own folder with AddressSanitizer and UBSan.

JOBS   := $(shell nproc)
CMAKE_FLAGS ?=

ifeq ($(SANITIZE),1)
  BUILD_DIR := build-sanitize
  CMAKE_FLAGS += -DARDENO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
  export ASAN_OPTIONS := halt_on_error=1:abort_on_error=1:detect_leaks=1
  export UBSAN_OPTIONS := halt_on_error=1:print_stacktrace=1
else ifeq ($(TSAN),1)
  BUILD_DIR := build-tsan
  CMAKE_FLAGS += -DARDENO_TSAN=ON -DCMAKE_BUILD_TYPE=Debug
  export TSAN_OPTIONS := halt_on_error=1:second_deadlock_stack=1
else
  BUILD_DIR := build
endif

# The Debian packages come from cmake/dependencies.txt (package, what the build finds
# through it, group). `make deps` installs the missing ones of GROUPS (and of "build"):
# by default what `make test` and `make demo` need; `make deps GROUPS="codec tests"`
# for the codecs alone with their tests.
DEPENDENCY_LIST := cmake/dependencies.txt
DEFAULT_GROUPS := codec engine app vision window tests
GROUPS ?= $(DEFAULT_GROUPS)
group_packages = $(shell awk -v groups=" build $(1) " \
  '$$1 !~ /^\#/ && NF >= 3 && index(groups, " " $$3 " ") { print $$1 }' $(DEPENDENCY_LIST))
KNOWN_GROUPS := $(sort $(shell awk '$$1 !~ /^\#/ && NF >= 3 { print $$3 }' $(DEPENDENCY_LIST)))

.PHONY: deps configure build test demo demo-camera bench clean

deps:
	@if [ -n "$(filter-out $(KNOWN_GROUPS),$(GROUPS))" ]; then \
	  echo "no such group in $(DEPENDENCY_LIST): $(filter-out $(KNOWN_GROUPS),$(GROUPS)) (groups: $(KNOWN_GROUPS))"; exit 2; \
	fi; \
	packages="$(call group_packages,$(GROUPS))"; \
	missing=""; \
	for p in $$packages; do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  if [ "$$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi; \
	  $$SUDO apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq --no-install-recommends $$missing; \
	fi

$(BUILD_DIR)/CMakeCache.txt:
	$(MAKE) deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

configure: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

build: $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: deps build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The benchmarks also need the bench group: Google Benchmark, Draco as the peer codec,
# and the codec benchmark's realistic sequence made from a laser-scanned figure in the
# geometry library's demo data and a photograph from a wallpaper set (JPEG).
bench:
	$(MAKE) deps GROUPS="$(DEFAULT_GROUPS) bench"
	cmake -S . -B build-bench -DARDENO_BENCH=ON -DCMAKE_BUILD_TYPE=Release
	cmake --build build-bench -j $(JOBS)

# The orchestra programme through its visit script, then a second visit with the same
# data folder (the answers kept). Outputs under build/demo/.
DEMO_DIR := $(BUILD_DIR)/demo
DEMO_RUN := $(BUILD_DIR)/bin/ardeno run scenes/orchestra/main.json --assets $(BUILD_DIR)/assets/orchestra \
  --data $(DEMO_DIR)/data --screen 540x1170

demo: build
	@rm -rf $(DEMO_DIR)/visit $(DEMO_DIR)/again $(DEMO_DIR)/data && mkdir -p $(DEMO_DIR)
	@echo "== first visit: lake, forest, desert, concert"
	$(DEMO_RUN) --visit scenes/orchestra/visit.json --out $(DEMO_DIR)/visit --video --sound
	@echo "== second visit, same data folder: the concert with the answers kept"
	$(DEMO_RUN) --visit scenes/orchestra/visit_again.json --out $(DEMO_DIR)/again
	@echo "== outputs: $(DEMO_DIR)/visit and $(DEMO_DIR)/again (log.txt, summary.json, screenshots/);" \
	  "answer file: $(DEMO_DIR)/data/settings/instruments-setting.txt"

# The same first visit with the cards found by the recogniser in the synthetic camera
# video of the visit (made at build time into the assets' camera/ folder) instead of
# the visit's tracking steps; its frames behind the content. Outputs under build/demo/camera.
DEMO_CAMERA_DIR := $(DEMO_DIR)/camera

demo-camera: build
	@rm -rf $(DEMO_CAMERA_DIR) && mkdir -p $(DEMO_CAMERA_DIR)
	@echo "== first visit from the camera video: lake, forest, desert, concert"
	$(BUILD_DIR)/bin/ardeno run scenes/orchestra/main.json --assets $(BUILD_DIR)/assets/orchestra \
	  --data $(DEMO_CAMERA_DIR)/data --screen 540x1170 --visit scenes/orchestra/visit.json \
	  --camera $(BUILD_DIR)/assets/orchestra/camera/visit.mp4 --truth $(BUILD_DIR)/assets/orchestra/camera/visit.truth.json \
	  --out $(DEMO_CAMERA_DIR)/visit --video --sound
	@echo "== outputs: $(DEMO_CAMERA_DIR)/visit (log.txt, summary.json, screenshots/, video.mp4);" \
	  "answer file: $(DEMO_CAMERA_DIR)/data/settings/instruments-setting.txt"

clean:
	rm -rf build build-sanitize build-tsan build-bench build-arm64

# ---- Codec: fuzzing and the ThreadSanitizer run of the codec tests ----
# `make fuzz` builds the codec's libFuzzer targets with clang in build-fuzz and runs each
# for FUZZ_SECONDS over its corpus (fuzz/corpus*, the parser's and the player's seeded with
# the golden files): the zyd reader, the texture decoders, a sequence played through the
# entry points, the HTTP source's handling of answers and the texture video decoder;
# then the scene loader over fuzz/scene_corpus with every type of the app registered.
# Findings land in build-fuzz/ as crash-* files and fail the target (each run's whole
# output is in build-fuzz/zyd_<name>_fuzz.log). `make tsan-codec` runs the codec tests
# under TSan, in a build of the codecs alone.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := parser:corpus:16384 texture:corpus_texture:65536 playback:corpus_playback:16384 \
  http:corpus_http:16384 video:corpus_video:65536

.PHONY: fuzz tsan-codec deps-arm64 test-arm64

fuzz:
	$(MAKE) deps GROUPS="$(DEFAULT_GROUPS) fuzz"
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DARDENO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-fuzz -j $(JOBS) --target zyd_parser_fuzz zyd_texture_fuzz zyd_playback_fuzz zyd_http_fuzz zyd_video_fuzz \
	  scene_loader_fuzz
	@set -e; for t in $(FUZZ_TARGETS); do \
	  name=$${t%%:*}; rest=$${t#*:}; corpus=$${rest%%:*}; maxlen=$${rest#*:}; \
	  mkdir -p build-fuzz/$$corpus; cp fuzz/$$corpus/* build-fuzz/$$corpus/; \
	  case $$name in parser|playback) cp tests/codec/golden/*.zyd build-fuzz/$$corpus/;; esac; \
	  echo "== zyd_$${name}_fuzz for $(FUZZ_SECONDS) s"; \
	  (cd build-fuzz && status=0 && ./bin/zyd_$${name}_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=$$maxlen \
	    -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -artifact_prefix=./ $$corpus > zyd_$${name}_fuzz.log 2>&1 \
	    || status=$$?; tail -12 zyd_$${name}_fuzz.log; exit $$status); \
	done
	mkdir -p build-fuzz/scene_corpus && cp fuzz/scene_corpus/* build-fuzz/scene_corpus/
	@echo "== scene_loader_fuzz for $(FUZZ_SECONDS) s"
	cd build-fuzz && ./bin/scene_loader_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=16384 \
	  -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -artifact_prefix=./scene- scene_corpus

tsan-codec:
	$(MAKE) deps GROUPS="codec tests"
	cmake -S . -B build-tsan -DARDENO_TSAN=ON -DCMAKE_BUILD_TYPE=Debug -DARDENO_ENGINE=OFF
	cmake --build build-tsan -j $(JOBS) --target codec_contract_test zyd_io_tests
	cd build-tsan && ctest --output-on-failure -j $(JOBS) -R 'CodecContract|HttpSourceTest|HttpFaults'

# ---- Codec: the arm64 cross build ----
# `make test-arm64` builds the texture codec, the codec library, the zyd tool and their
# tests for aarch64 in build-arm64 with Debian's cross compiler, against the arm64
# libraries installed beside the host's (multiarch: the arm64 group of the dependency
# list), and runs all their tests under qemu's user-mode emulator (on two cores about a
# minute to build, a minute and a half to test). ETC1's library cannot be installed for
# two architectures at once, so its arm64 packages (the arm64-unpacked group) are
# unpacked into build-arm64/sysroot instead.
ARM64_DIR := build-arm64
ARM64_SYSROOT := $(CURDIR)/$(ARM64_DIR)/sysroot
ARM64_CMAKE_FLAGS := -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchains/aarch64-linux-gnu.cmake \
  -DARDENO_ENGINE=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DETC1_INCLUDE_DIR=$(ARM64_SYSROOT)/usr/include/android/ETC1 \
  -DETC1_LIBRARY=$(ARM64_SYSROOT)/usr/lib/aarch64-linux-gnu/android/libETC1.so

deps-arm64:
	@if ! dpkg --print-foreign-architectures | grep -qx arm64; then \
	  if [ "$$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi; \
	  echo "adding the arm64 architecture"; $$SUDO dpkg --add-architecture arm64 && $$SUDO apt-get update -qq; \
	fi
	$(MAKE) deps GROUPS=arm64
	@if [ ! -f $(ARM64_SYSROOT)/usr/include/android/ETC1/etc1.h ]; then \
	  rm -rf $(ARM64_DIR)/debs && mkdir -p $(ARM64_DIR)/debs && \
	  (cd $(ARM64_DIR)/debs && apt-get download -qq -o APT::Sandbox::User=root $(filter %:arm64,$(call group_packages,arm64-unpacked))) && \
	  for d in $(ARM64_DIR)/debs/*.deb; do dpkg-deb -x $$d $(ARM64_SYSROOT); done; \
	fi

test-arm64: deps-arm64
	cmake -S . -B $(ARM64_DIR) $(ARM64_CMAKE_FLAGS)
	cmake --build $(ARM64_DIR) -j $(JOBS)
	cd $(ARM64_DIR) && ctest --output-on-failure -j $(JOBS)
