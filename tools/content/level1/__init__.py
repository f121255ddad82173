"""The parts of the gameplay scene, one module each; make_level1.py puts them together."""
