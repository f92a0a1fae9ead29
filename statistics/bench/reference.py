#!/usr/bin/env python3
"""What a maintainer would otherwise write: a plain single-threaded script with the json module,
counting games, wins and completed items per champion with the producer's definitions (queue 420,
no remakes, the newest patch, undos applied, distinct completed items per game).

    reference.py FACTS FOLDER  ->  {"games": N, "champions": {id: {"games", "wins", "items": {id: [p, w]}}}}
"""
import json
import os
import sys


def patch_of(version):
    return ".".join(version.split(".")[:2])


def main(facts_path, folder):
    with open(facts_path) as f:
        facts = json.load(f)
    completed = {int(k) for k, v in facts["items"].items() if v["completed"]}
    by_lower = {k.lower(): k for k in facts["champions"]}
    names = sorted(os.listdir(folder))
    samples = {}
    for name in names:
        if not name.endswith(".json") or name.endswith("_timeline.json"):
            continue
        timeline_path = os.path.join(folder, name[: -len(".json")] + "_timeline.json")
        if not os.path.exists(timeline_path):
            continue
        with open(os.path.join(folder, name)) as f:
            info = json.load(f)["info"]
        if info["queueId"] != 420:
            continue
        duration = info["gameDuration"] if "gameEndTimestamp" in info else info["gameDuration"] // 1000
        players = info["participants"]
        if duration < 300 or any(p.get("gameEndedInEarlySurrender") for p in players):
            continue
        with open(timeline_path) as f:
            frames = json.load(f)["info"]["frames"]
        shop = []
        for frame in frames:
            for event in frame["events"]:
                kind = event["type"]
                if kind == "ITEM_PURCHASED":
                    shop.append((event["timestamp"], event["participantId"], event["itemId"], False))
                elif kind == "ITEM_UNDO" and event["beforeId"] != 0:
                    shop.append((event["timestamp"], event["participantId"], event["beforeId"], True))
        shop.sort(key=lambda e: e[0])
        bought = {}
        for _, pid, item, undo in shop:
            items = bought.setdefault(pid, [])
            if not undo:
                items.append(item)
            elif item in items:
                del items[len(items) - 1 - items[::-1].index(item)]
        sample = samples.setdefault(patch_of(info["gameVersion"]), {"games": 0, "champions": {}})
        sample["games"] += 1
        for p in players:
            champion = by_lower.get(p["championName"].lower())
            if champion is None:
                continue
            entry = sample["champions"].setdefault(champion, {"games": 0, "wins": 0, "items": {}})
            entry["games"] += 1
            entry["wins"] += 1 if p["win"] else 0
            for item in set(i for i in bought.get(p["participantId"], []) if i in completed):
                record = entry["items"].setdefault(str(item), [0, 0])
                record[0] += 1
                record[1] += 1 if p["win"] else 0
    newest = max(samples, key=lambda v: tuple(int(x) for x in v.split(".")))
    json.dump(samples[newest], sys.stdout, sort_keys=True)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
