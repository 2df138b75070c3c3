#!/usr/bin/python3
"""Writes countries.tsv: one line per ISO 3166-1 country, "Name<TAB>ISO2<TAB>ISO3<TAB>Region".

Names and codes come from Debian's iso-codes (the common name where it has one); the
continent comes from the npm package countries-list, corrected by the short table below.
The TSV is kept in the repository, so a build needs neither package. To refresh it:

    npm install --prefix /tmp/cl countries-list@3.4.1
    /usr/bin/python3 data/make_countries.py \
        /tmp/cl/node_modules/countries-list/countries.min.json

Standard library only.
"""

import argparse
import json
import pathlib
import sys
import unicodedata

ISO_CODES_JSON = "/usr/share/iso-codes/json/iso_3166-1.json"

REGIONS = {
    "AF": "Africa",
    "AN": "Antarctica",
    "AS": "Asia",
    "EU": "Europe",
    "NA": "North America",
    "OC": "Oceania",
    "SA": "South America",
}

# Placements of countries-list that users would not look for. Russia and Türkiye have their
# capitals and most of their people west of the usual Europe/Asia line; Timor-Leste is a
# Southeast Asian state, not a Pacific island one.
REGION_OVERRIDES = {
    "RU": "Europe",
    "TL": "Asia",
    "TR": "Europe",
}


def sort_key(name):
    """Puts "Åland" among the A's and "Côte" before "Croatia", whatever the locale."""
    base = "".join(c for c in unicodedata.normalize("NFKD", name) if not unicodedata.combining(c))
    return (base.casefold(), name)


def country_rows(iso_entries, continents):
    rows = []
    for entry in iso_entries:
        alpha_2 = entry["alpha_2"]
        name = entry.get("common_name", entry["name"])
        if alpha_2 in REGION_OVERRIDES:
            region = REGION_OVERRIDES[alpha_2]
        elif alpha_2 in continents:
            region = REGIONS[continents[alpha_2]["continent"]]
        else:
            sys.exit(f"no continent for {alpha_2} ({name}): add it to REGION_OVERRIDES")
        fields = (name, alpha_2, entry["alpha_3"], region)
        if any(not field or "\t" in field or "\n" in field for field in fields):
            sys.exit(f"unusable field in {fields!r}")
        rows.append(fields)
    unknown = set(REGION_OVERRIDES) - {row[1] for row in rows}
    if unknown:
        sys.exit(f"REGION_OVERRIDES names unknown codes: {sorted(unknown)}")
    rows.sort(key=lambda row: sort_key(row[0]))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument(
        "countries_list_json",
        type=pathlib.Path,
        help="countries.min.json of the npm package countries-list",
    )
    parser.add_argument(
        "--iso-codes",
        type=pathlib.Path,
        default=pathlib.Path(ISO_CODES_JSON),
        help=f"the ISO 3166-1 JSON of iso-codes (default: {ISO_CODES_JSON})",
    )
    parser.add_argument(
        "--output",
        type=pathlib.Path,
        default=pathlib.Path(__file__).resolve().parent / "countries.tsv",
        help="TSV to write (default: countries.tsv beside this script)",
    )
    args = parser.parse_args()

    iso_entries = json.loads(args.iso_codes.read_text(encoding="utf-8"))["3166-1"]
    continents = json.loads(args.countries_list_json.read_text(encoding="utf-8"))
    rows = country_rows(iso_entries, continents)
    with args.output.open("w", encoding="utf-8", newline="\n") as tsv:
        for row in rows:
            tsv.write("\t".join(row) + "\n")
    print(f"wrote {len(rows)} countries to {args.output}")


if __name__ == "__main__":
    main()
