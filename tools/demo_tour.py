#!/usr/bin/env python3
"""A short scripted tour of layercd under an X server without a user.

Usage: demo_tour.py BINARY OUT_DIR   (run where shaders/ and models/ lie)

Walks the elephant until the collision shows, steps back, turns the elephant, moves the
camera and walks again, saving a numbered PNG after each step and printing the answer the
window shows (the elephant turns red on a collision).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from xdrive import App, red_pixels, save  # noqa: E402

TITLE = "layercd tour"


def main():
    binary, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    app = App(os.path.abspath(binary), os.getcwd(), TITLE)
    try:
        tour(app, out)
    finally:
        app.close()


def tour(app, out):
    start = app.last
    number = [0]

    def step(name, picture):
        number[0] += 1
        path = os.path.join(out, f"tour-{number[0]:02d}-{name}.png")
        save(picture, path)
        answer = "collision" if red_pixels(picture) > 200 else "free"
        print(f"{path}: {answer}", flush=True)
        return answer

    step("start", start)
    picture = app.last
    for press in range(1, 41):
        picture = app.key("space")
        if red_pixels(picture) > 200:
            break
    step(f"walked-{press}-steps", picture)
    for _ in range(3):
        picture = app.key("a")
        if red_pixels(picture) <= 200:
            break
    step("stepped-back", picture)
    step("turned-elephant", app.drag(-10))
    step("moved-camera", app.key("shift+s"))
    for _ in range(3):
        picture = app.key("shift+d")
    step("moved-camera-more", picture)
    for _ in range(6):
        picture = app.key("space")
    step("walked-again", picture)
    print(f"The tour's pictures are in {os.path.abspath(out)}")


if __name__ == "__main__":
    main()
