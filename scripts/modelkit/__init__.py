"""The pieces scripts/make_models builds its models from."""
