# Two commands for a fresh machine: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all compile run test bench deps clean format

all: compile

deps:
	@tools/install-deps

compile:
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: deps compile
	@$(BUILD_DIR)/cofferlok

test: deps compile
	@cd $(BUILD_DIR) && ctest --output-on-failure --timeout 300 -j $(JOBS)

bench: deps compile
	@tools/run-bench $(BUILD_DIR)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD_DIR)
